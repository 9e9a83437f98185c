/*
 * Installs the program's translation catalogues and formats error messages in the user's language.
 * InstallTranslations loads each catalogue from the resource folder, then Qt's own texts only if
 * one of ours loaded. The returned TTranslations owns every installed translator and uninstalls
 * them when destroyed. ETranslatableError keeps its source text and arguments so it can be
 * translated again when shown, and ErrorText picks the wording for any exception.
 */
#include "platform/Translations.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QTranslator>

#include "descriptor/InOutError.h"
#include "descriptor/TextCodec.h"

namespace rvt::platform {

namespace {

// Each argument fills the lowest-numbered marker still left, so "%1 of %2" with {"3", "9"} becomes
// "3 of 9".
QString Format(QString text, const QStringList& arguments) {
    for (const QString& a : arguments) text = text.arg(a);
    return text;
}

// The texts of the input/output errors, as InOutErrorText words them in English.
QString InOutErrorDisplayText(int code) {
    switch (code) {
    case ioerr::FileNotFound: return QCoreApplication::translate("rvt::InOutError", "File not found");
    case ioerr::PathNotFound: return QCoreApplication::translate("rvt::InOutError", "Path not found");
    case ioerr::TooManyOpenFiles: return QCoreApplication::translate("rvt::InOutError", "Too many open files");
    case ioerr::AccessDenied: return QCoreApplication::translate("rvt::InOutError", "File access denied");
    case ioerr::SharingViolation: return QCoreApplication::translate("rvt::InOutError", "Sharing violation");
    case ioerr::InvalidNumericInput: return QCoreApplication::translate("rvt::InOutError", "Invalid numeric input");
    case ioerr::DiskFull: return QCoreApplication::translate("rvt::InOutError", "Disk full");
    // An unlisted code keeps its number, so 103 reads "I/O error 103".
    default: return QCoreApplication::translate("rvt::InOutError", "I/O error %1").arg(code);
    }
}

}  // namespace

// Runs before the members are destroyed, so each translator is uninstalled while it still exists.
TTranslations::~TTranslations() {
    for (const auto& t : translators_) QCoreApplication::removeTranslator(t.get());
}

std::unique_ptr<TTranslations> InstallTranslations(const QStringList& catalogues, const QLocale& locale) {
    auto installed = std::make_unique<TTranslations>();
    auto install = [&](const QString& catalogue, const QString& folder) {
        auto translator = std::make_unique<QTranslator>();
        // A missing file for the locale drops the translator, so it is neither installed nor
        // listed in loaded_.
        if (!translator->load(locale, catalogue, QStringLiteral("_"), folder)) return;
        QCoreApplication::installTranslator(translator.get());
        installed->loaded_ << QFileInfo(translator->filePath()).completeBaseName();
        installed->translators_.push_back(std::move(translator));
    };
    for (const QString& c : catalogues) install(c, QStringLiteral(":/i18n"));
    // Qt's own texts (its file dialog, for one) follow only a language we
    // speak ourselves, so that no window mixes two languages.
    if (!installed->loaded_.isEmpty())
        install(QStringLiteral("qtbase"), QLibraryInfo::path(QLibraryInfo::TranslationsPath));
    return installed;
}

// what() holds the English text, formatted now, while Text() translates the same source later with
// whatever translators are installed.
ETranslatableError::ETranslatableError(const char* context, const char* sourceText, const QStringList& arguments)
    : std::runtime_error(Format(QString::fromUtf8(sourceText), arguments).toStdString()),
      context_(context),
      sourceText_(sourceText),
      arguments_(arguments) {}

QString ETranslatableError::Text() const {
    return Format(QCoreApplication::translate(context_, sourceText_), arguments_);
}

// Our own errors come first, then I/O errors by code; any other exception shows its decoded
// what().
QString ErrorText(const std::exception& error) {
    if (const auto* own = dynamic_cast<const ETranslatableError*>(&error)) return own->Text();
    if (const auto* io = dynamic_cast<const rvt::EInOutError*>(&error)) return InOutErrorDisplayText(io->ErrorCode());
    return QString::fromStdString(rvt::DecodeForDisplay(error.what()));
}

}  // namespace rvt::platform
