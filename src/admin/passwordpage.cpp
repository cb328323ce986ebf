#include "admin/passwordpage.h"

#include "admin/adminpassword.h"
#include "admin/passwordgate.h"
#include "clock/clockwidgets.h"
#include "clock/mainformstate.h"
#include "platform/application.h"
#include "platform/prompter.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace kestrum {

PasswordPage::PasswordPage(MainFormState& main, QWidget* parent) : OptionsPage(parent), main_(main)
{
    auto* panel = new QGroupBox(QStringLiteral("Administrator Password..."), this);
    panel->setGeometry(8, 8, 300, 140);
    const std::array<std::pair<const char*, const char*>, 3> boxes{
        {{"Old", "Edit2"}, {"New", "Edit3"}, {"Confirm", "Edit4"}}};
    std::array<QLineEdit*, 3> edits{};
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        const int y = 26 + 32 * static_cast<int>(i);
        auto* caption = new QLabel(QLatin1String(boxes[i].first), panel);
        caption->setGeometry(12, y + 2, 70, 16);
        edits[i] = named(new QLineEdit(panel), boxes[i].second);
        edits[i]->setGeometry(90, y, 196, 21);
        edits[i]->setEchoMode(QLineEdit::Password);
        UseStarEcho(edits[i]);
    }
    Edit2 = edits[0];
    Edit3 = edits[1];
    Edit4 = edits[2];

    Button3 = named(new QPushButton(QStringLiteral("Apply"), this), "Button3");
    Button3->setGeometry(545, 316, 75, 25);
    Button3->setEnabled(false);

    connect(Edit3, &QLineEdit::textChanged, this, [this] { NewPasswordChange(); });
    connect(Edit4, &QLineEdit::textChanged, this, [this] { NewPasswordChange(); });
    connect(Button3, &QPushButton::clicked, this, [this] { Guarded([&] { Button3Click(); }); });
}

void PasswordPage::FormShow()
{
    clearBoxes();
    Button3->setEnabled(false);
}

void PasswordPage::NewPasswordChange() { Button3->setEnabled(!Edit3->text().isEmpty() || !Edit4->text().isEmpty()); }

void PasswordPage::clearBoxes()
{
    Edit2->clear();
    Edit3->clear();
    Edit4->clear();
}

void PasswordPage::Button3Click()
{
    if (!CheckAdminPassword(main_, Edit2->text())) {
        Prompter::instance().ShowMessage(passwordmessages::OldIncorrect);
        clearBoxes();
        Edit2->setFocus();
        Button3->setEnabled(false);
        return;
    }
    if (Edit4->text() != Edit3->text()) {
        if (Edit3->text().isEmpty()) {
            Prompter::instance().ShowMessage(passwordmessages::Blank);
            return;
        }
        Prompter::instance().ShowMessage(passwordmessages::Mismatch);
        Edit4->clear();
        Edit4->setFocus();
        return;
    }
    if (adminpassword::Fold(Edit3->text()).isEmpty()) {
        Prompter::instance().ShowMessage(passwordmessages::NoLetterOrDigit);
        Edit3->clear();
        Edit4->clear();
        Edit3->setFocus();
        return;
    }
    StoreAdminPassword(main_, Edit3->text());
    clearBoxes();
    Button3->setEnabled(false);
}

} // namespace kestrum
