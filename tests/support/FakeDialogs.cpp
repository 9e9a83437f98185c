/*
 * Stands in for the application's message boxes and file dialogs, recording each request for later
 * assertions. ShowBox stores kind, caption, text, buttons and parent, then lets onBox inspect the
 * box. It answers from the front of boxAnswers, or with Yes for confirmations and Ok otherwise.
 * File dialogs record whether they save, plus their options, and take answers from fileAnswers.
 */
#include "testsupport/FakeDialogs.h"

#include <utility>

namespace rvt::platform {

BoxResult FakeDialogs::ShowBox(QWidget* parent, BoxKind kind, const QString& text) {
    boxes.push_back(Box{kind, BoxCaption(kind), text, BoxButtons(kind), parent});
    if (onBox) {
        const Box shown = boxes.back();  // onBox may show further boxes
        onBox(shown);
    }
    if (!boxAnswers.empty()) {
        const BoxResult r = boxAnswers.front();
        boxAnswers.erase(boxAnswers.begin());
        return r;
    }
    return kind == BoxKind::Confirmation ? mrYes : mrOk;
}

namespace {
// Answers are used front first. An empty queue gives nullopt, as if the dialog was cancelled.
std::optional<QString> NextFileAnswer(std::vector<std::optional<QString>>& answers) {
    if (answers.empty()) return std::nullopt;
    const std::optional<QString> r = std::move(answers.front());
    answers.erase(answers.begin());
    return r;
}
}  // namespace

std::optional<QString> FakeDialogs::OpenFileName(QWidget*, const FileDialogOptions& o) {
    fileDialogs.push_back(FileDialog{false, o});
    return NextFileAnswer(fileAnswers);
}

std::optional<QString> FakeDialogs::SaveFileName(QWidget*, const FileDialogOptions& o) {
    fileDialogs.push_back(FileDialog{true, o});
    return NextFileAnswer(fileAnswers);
}

}  // namespace rvt::platform
