#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

namespace kestrum {

struct MainFormState;

namespace abouttexts {
inline const QString BuildTag = QStringLiteral("0");
inline const QString BuildNumber = QStringLiteral("1");
} // namespace abouttexts

// "About": the product's picture, name and version, and the maker's web site and support address as links.
class TAboutBox : public QDialog {
    Q_OBJECT
public:
    explicit TAboutBox(MainFormState& main, QWidget* parent = nullptr);

    void Image1DblClick();
    void Label3MouseDown();
    void Label5MouseDown();
    void Label3Click();
    void Label5Click();
    void OKButtonClick();

    QLabel* Image1;
    QLabel* ProductName;
    QLabel* Label3;
    QLabel* Label5;
    QPushButton* OKButton;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    MainFormState& main_;
};

extern TAboutBox* AboutBox;

} // namespace kestrum
