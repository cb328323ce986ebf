#pragma once

#include "platform/fontspec.h"

#include <QColor>
#include <QFileDialog>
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
    // The file dialogs pass the file-dialog gate first: refused, no dialog opens and they return nothing.
    std::optional<QString> OpenFileName(const QString& caption, const QString& directory, const QString& filter);
    std::optional<QString> SaveFileName(const QString& caption, const QString& fileName, const QString& filter);
    virtual std::optional<QColor> ChooseColor(const QColor& initial) = 0;
    virtual std::optional<FontSpec> ChooseFont(const FontSpec& initial) = 0;

    // Decides whether a file dialog may open at all; without one every file dialog opens. Returns the gate it
    // replaces, so the one who installs a gate can put the old one back.
    using FileDialogGate = std::function<bool()>;
    static FileDialogGate SetFileDialogGate(FileDialogGate gate);

    // What every file dialog gets: Qt's own dialog, which honours the options whatever the desktop's theme, and
    // read-only as a file manager, since a file dialog's menu can rename or delete the installation's folders.
    static constexpr QFileDialog::Options FileDialogOptions{QFileDialog::ReadOnly | QFileDialog::DontUseNativeDialog};

    // A plain message captioned with the application's title, as the class library's ShowMessage.
    void ShowMessage(const QString& text);
    void ShowError(const QString& text);
    bool AskYesNo(const QString& text, const QString& caption = {});

    // The caption message boxes get when none is given: the application's title.
    static QString applicationTitle();

protected:
    virtual std::optional<QString> ShowOpenFileDialog(const QString& caption, const QString& directory,
                                                      const QString& filter, QFileDialog::Options options) = 0;
    virtual std::optional<QString> ShowSaveFileDialog(const QString& caption, const QString& fileName,
                                                      const QString& filter, QFileDialog::Options options) = 0;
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
    std::optional<QColor> ChooseColor(const QColor& initial) override;
    std::optional<FontSpec> ChooseFont(const FontSpec& initial) override;

protected:
    std::optional<QString> ShowOpenFileDialog(const QString& caption, const QString& directory, const QString& filter,
                                              QFileDialog::Options options) override;
    std::optional<QString> ShowSaveFileDialog(const QString& caption, const QString& fileName, const QString& filter,
                                              QFileDialog::Options options) override;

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
        QFileDialog::Options fileDialogOptions = {}; // a file dialog's: what the real one would get
        bool masked = false;                         // a text prompt's: it asks for a password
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
    std::optional<QColor> ChooseColor(const QColor& initial) override;
    std::optional<FontSpec> ChooseFont(const FontSpec& initial) override;

protected:
    std::optional<QString> ShowOpenFileDialog(const QString& caption, const QString& directory, const QString& filter,
                                              QFileDialog::Options options) override;
    std::optional<QString> ShowSaveFileDialog(const QString& caption, const QString& fileName, const QString& filter,
                                              QFileDialog::Options options) override;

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
