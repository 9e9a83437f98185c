#pragma once
// The programs' own texts in the user's language. English is the source text;
// each library keeps its translations as Qt Linguist catalogues compiled in as
// resources (":/i18n/<catalogue>_<language>.qm"), and the locale picks them.
// Texts that come from a descriptor or a disc are never translated.
#include <QLocale>
#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <exception>
#include <memory>
#include <stdexcept>
#include <vector>

class QTranslator;

namespace rvt::platform {

// Translators installed into the application; they are removed again when
// this goes.
class TTranslations {
public:
    TTranslations() = default;
    ~TTranslations();
    TTranslations(const TTranslations&) = delete;
    TTranslations& operator=(const TTranslations&) = delete;

    // The catalogues that were found for the locale ("platform_de" ...);
    // empty when English shows.
    QStringList Loaded() const { return loaded_; }

private:
    friend std::unique_ptr<TTranslations> InstallTranslations(const QStringList&, const QLocale&);
    std::vector<std::unique_ptr<QTranslator>> translators_;
    QStringList loaded_;
};

// Installs the translations of our `catalogues` ("platform", "launcher" ...)
// for `locale`, with Qt's own texts (its dialogs) in the same language when
// the system has them. A language without a translation keeps English.
std::unique_ptr<TTranslations> InstallTranslations(const QStringList& catalogues, const QLocale& locale = QLocale());

// An error whose text is one of our own: what() is the English text, Text()
// the text in the user's language. `sourceText` is marked for translation
// under `context` with QT_TRANSLATE_NOOP; %1, %2 ... take `arguments`.
class ETranslatableError : public std::runtime_error {
public:
    ETranslatableError(const char* context, const char* sourceText, const QStringList& arguments = {});
    QString Text() const;

private:
    const char* context_;
    const char* sourceText_;
    QStringList arguments_;
};

// The text an error is shown with: our own errors (input/output errors by
// their code, ETranslatableError) in the user's language, anything else as
// its what() says.
QString ErrorText(const std::exception& error);

}  // namespace rvt::platform
