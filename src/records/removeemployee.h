#pragma once

#include <QDialog>

class QComboBox;
class QPushButton;

namespace kestrum {

struct MainFormState;

// Removes one employee's record, card and vacation/sick lines included, after a warning.
class TForm3 : public QDialog {
    Q_OBJECT
public:
    explicit TForm3(MainFormState& main, QWidget* parent = nullptr);

    void FormShow();
    void Button1Click(); // "Remove"
    void Button2Click(); // "Cancel"

    // The confirmation's text for the chosen name.
    static QString ConfirmationText(const QString& name);

    QComboBox* ComboBox1; // the employees in table order, each entry carrying its record
    QPushButton* Button1;
    QPushButton* Button2;

protected:
    void showEvent(QShowEvent* event) override;

private:
    MainFormState& main_;
};

} // namespace kestrum
