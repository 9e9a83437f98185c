#include "testsupport/Fakes.h"

namespace rvt::platform {

BoxResult FakeDialogs::ShowBox(QWidget* parent, BoxKind kind, const QString& text)
{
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
std::optional<QString> NextFileAnswer(std::vector<std::optional<QString>>& answers)
{
    if (answers.empty())
        return std::nullopt;
    const std::optional<QString> r = std::move(answers.front());
    answers.erase(answers.begin());
    return r;
}
}  // namespace

std::optional<QString> FakeDialogs::OpenFileName(QWidget*, const FileDialogOptions& o)
{
    fileDialogs.push_back(FileDialog{false, o});
    return NextFileAnswer(fileAnswers);
}

std::optional<QString> FakeDialogs::SaveFileName(QWidget*, const FileDialogOptions& o)
{
    fileDialogs.push_back(FileDialog{true, o});
    return NextFileAnswer(fileAnswers);
}

int FakeShell::ShellOpen(const std::string& storedPath, OpenAs as)
{
    opened.push_back(storedPath);
    openedAs.push_back(as);
    if (results.empty())
        return defaultResult;
    const int r = results.front();
    results.pop_front();
    return r;
}

WindowId FakeDesktopWindows::FindWindowByTitle(const std::string& utf8Title)
{
    Call c{};
    c.kind = Call::Find;
    c.title = utf8Title;
    calls.push_back(c);
    for (const Known& k : windows)
        if (k.title == utf8Title)
            return k.id;
    return 0;
}

bool FakeDesktopWindows::SetForegroundWindow(WindowId w)
{
    Call c{};
    c.kind = Call::Foreground;
    c.window = w;
    calls.push_back(c);
    return w != 0 && foregroundResult;
}

void FakeDesktopWindows::KeybdEvent(int virtualKey, bool keyUp)
{
    Call c{};
    c.kind = Call::Key;
    c.virtualKey = virtualKey;
    c.keyUp = keyUp;
    calls.push_back(c);
}

std::vector<FakeDesktopWindows::Call> FakeDesktopWindows::Keys() const
{
    std::vector<Call> keys;
    for (const Call& c : calls)
        if (c.kind == Call::Key)
            keys.push_back(c);
    return keys;
}

}  // namespace rvt::platform
