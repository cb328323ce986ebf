#pragma once

#include <QDialog>
#include <QString>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;

namespace kestrum {

struct MainFormState;

namespace firstrunmessages {
inline const QString Empty = QStringLiteral("You must enter a password!");
inline const QString Length = QStringLiteral("Your password must be 3 to 10 characters in length!");
inline const QString Mismatch = QStringLiteral("Your passwords do not match!");
inline const QString NoLetterOrDigit = QStringLiteral("The password must hold at least one letter or digit.");
} // namespace firstrunmessages

// The first check a chosen password fails, with the box that gets the focus; nothing when it is good.
struct FirstRunProblem {
    QString message;
    bool retypeBox = false;
};
std::optional<FirstRunProblem> CheckFirstPassword(const QString& password, const QString& retyped);

// "Welcome...": the administrator chooses the first password. Next leaves its stored form in PasswordResult;
// any other way out leaves PasswordResult empty.
class FirstRunForm : public QDialog {
    Q_OBJECT
public:
    explicit FirstRunForm(MainFormState& state, QWidget* parent = nullptr);

    void onShow();
    void onNextClicked();
    void onRetypeKeyDown(int key);

    QLabel* picture;
    QLabel* instructionsLabel;
    QLineEdit* passwordEdit;
    QLabel* retypeLabel;
    QLineEdit* retypeEdit;
    QPushButton* nextButton;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    MainFormState& state_;
};

extern FirstRunForm* firstRunForm;

// The start-up's first run: clears PasswordResult and shows the form modally.
void ShowFirstRunForm(MainFormState& state);

} // namespace kestrum
