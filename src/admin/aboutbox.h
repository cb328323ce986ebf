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
class AboutBox : public QDialog {
    Q_OBJECT
public:
    explicit AboutBox(MainFormState& main, QWidget* parent = nullptr);

    void onPictureDoubleClicked();
    void onSiteLinkPressed();
    void onSupportMailLinkPressed();
    void onSiteLinkClicked();
    void onSupportMailLinkClicked();
    void onOkClicked();

    QLabel* picture;
    QLabel* productNameLabel;
    QLabel* siteLink;
    QLabel* supportMailLink;
    QPushButton* okButton;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    MainFormState& main_;
};

extern AboutBox* aboutBox;

} // namespace kestrum
