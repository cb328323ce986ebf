#include "admin/aboutbox.h"
#include "admin/backupform.h"
#include "admin/firstrun.h"
#include "admin/gettingstarted.h"
#include "clock/splashform.h"
#include "deskfixture.h"
#include "reports/reportform.h"
#include "textfit.h"

#include <QApplication>
#include <memory>

using namespace kestrum;
using namespace kestrum::testing;

namespace {

class FormTexts : public Desk {};

// Every form the program makes, each page of it, with the fonts it is shown in: no text is cut off or drawn over
// another.
TEST_F(FormTexts, EveryTextFitsItsWidget)
{
    start();
    std::vector<std::unique_ptr<QWidget>> made;
    made.push_back(std::make_unique<SplashForm>());
    made.push_back(std::make_unique<AboutBox>(form));
    made.push_back(std::make_unique<GettingStartedForm>(form));
    made.push_back(std::make_unique<BackupForm>(form));
    auto report = std::make_unique<ReportForm>(form);
    ReportForm* reportDialog = report.get();
    made.push_back(std::move(report));

    QStringList failures;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window->objectName() == QLatin1String("DesktopCover") || window->windowType() == Qt::Popup ||
            window->windowType() == Qt::ToolTip)
            continue;
        failures << ClippedTextsShown(window);
    }
    // The report dialog as each report lays it out.
    for (const char* type : {"PAYROLL", "SPAYROLL", "TARDY", "VACSICK", "OVERTIME"}) {
        form.ReportType = QLatin1String(type);
        for (const QString& failure : ClippedTextsShown(reportDialog))
            failures << QLatin1String(type) + QStringLiteral(" ") + failure;
    }
    EXPECT_EQ(failures.join(u'\n').toStdString(), "") << failures.size() << " texts do not fit";
    prompter.clear();
}

} // namespace
