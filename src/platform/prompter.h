#pragma once

#include "platform/fontspec.h"

#include <QColor>
#include <QHash>
#include <QList>
#include <QString>
#include <functional>
#include <optional>

class QWidget;

namespace kestrum {

// Every message box, question, text prompt and common dialog goes through the current Prompter, so tests
// can read the exact texts and answer them.
class Prompter {
public:
    enum class Icon { None, Information, Warning, Error, Question };
    enum class Buttons { Ok, OkCancel, YesNo, YesNoCancel };
    enum class Answer { Ok, Cancel, Yes, No };

    virtual ~Prompter() = default;

    // The current prompter: a test's scripted one when set, else the one that shows Qt dialogs.
    static Prompter& instance();

    // The default button answers Enter; without one the box chooses (Yes, OK).
    virtual Answer Show(Icon icon, const QString& caption, const QString& text, Buttons buttons,
                        std::optional<Answer> defaultButton = std::nullopt) = 0;
    virtual std::optional<QString> InputText(const QString& caption, const QString& prompt, const QString& value,
                                             bool password) = 0;
    virtual std::optional<QString> OpenFileName(const QString& caption, const QString& directory,
                                                const QString& filter) = 0;
    virtual std::optional<QString> SaveFileName(const QString& caption, const QString& fileName,
                                                const QString& filter) = 0;
    virtual std::optional<QColor> ChooseColor(const QColor& initial) = 0;
    virtual std::optional<FontSpec> ChooseFont(const FontSpec& initial) = 0;

    // A plain message captioned with the application's title, as the class library's ShowMessage.
    void ShowMessage(const QString& text);
    void ShowError(const QString& text);
    bool AskYesNo(const QString& text, const QString& caption = {});

    // The caption message boxes get when none is given: the application's title.
    static QString applicationTitle();
};

// Where a file dialog starts. An absolute path is kept. Otherwise the given name, if any, is put into the first
// folder that exists of: the last folder used for this kind of file, the documents folder, the home folder;
// never the process's working directory.
QString DialogStartPath(const QString& given, const QString& lastFolder, const QString& documents, const QString& home);

// Shows real dialogs, always as plain text. File dialogs start as DialogStartPath says, each kind of file
// (its filter) remembering the folder last chosen while the program runs.
class QtPrompter : public Prompter {
public:
    Answer Show(Icon icon, const QString& caption, const QString& text, Buttons buttons,
                std::optional<Answer> defaultButton = std::nullopt) override;
    std::optional<QString> InputText(const QString& caption, const QString& prompt, const QString& value,
                                     bool password) override;
    std::optional<QString> OpenFileName(const QString& caption, const QString& directory,
                                        const QString& filter) override;
    std::optional<QString> SaveFileName(const QString& caption, const QString& fileName,
                                        const QString& filter) override;
    std::optional<QColor> ChooseColor(const QColor& initial) override;
    std::optional<FontSpec> ChooseFont(const FontSpec& initial) override;

private:
    QString startPath(const QString& given, const QString& filter) const;
    std::optional<QString> rememberFolder(const QString& name, const QString& filter);

    QHash<QString, QString> lastFolders_; // by filter
};

// Records every prompt and answers from a script, for tests. An unscripted message box is answered
// with its first button; an unscripted input or file dialog is cancelled.
class ScriptedPrompter : public Prompter {
public:
    enum class Kind { Message, Input, OpenFile, SaveFile, Color, Font };
    struct Record {
        Kind kind;
        Icon icon = Icon::None;
        QString caption;
        QString text;
        Buttons buttons = Buttons::Ok;
        std::optional<Answer> defaultButton;
    };

    ScriptedPrompter();
    ~ScriptedPrompter() override;

    void answerNext(Answer answer) { answers_.append(answer); }
    void textNext(std::optional<QString> text) { texts_.append(text); }
    void colorNext(std::optional<QColor> color) { colors_.append(color); }
    void fontNext(std::optional<FontSpec> font) { fonts_.append(font); }
    // Runs when a message box is shown, as a user would act while it is open.
    void onShow(std::function<void(const Record&)> hook) { onShow_ = std::move(hook); }

    const QList<Record>& records() const { return records_; }
    QStringList messages() const; // the texts of the message boxes, in order
    void clear() { records_.clear(); }

    Answer Show(Icon icon, const QString& caption, const QString& text, Buttons buttons,
                std::optional<Answer> defaultButton = std::nullopt) override;
    std::optional<QString> InputText(const QString& caption, const QString& prompt, const QString& value,
                                     bool password) override;
    std::optional<QString> OpenFileName(const QString& caption, const QString& directory,
                                        const QString& filter) override;
    std::optional<QString> SaveFileName(const QString& caption, const QString& fileName,
                                        const QString& filter) override;
    std::optional<QColor> ChooseColor(const QColor& initial) override;
    std::optional<FontSpec> ChooseFont(const FontSpec& initial) override;

private:
    std::optional<QString> nextText();

    QList<Record> records_;
    QList<Answer> answers_;
    QList<std::optional<QString>> texts_;
    QList<std::optional<QColor>> colors_;
    QList<std::optional<FontSpec>> fonts_;
    std::function<void(const Record&)> onShow_;
    Prompter* previous_;
};

} // namespace kestrum
