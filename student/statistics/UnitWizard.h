#pragma once
#include "platform/ui/WidgetsFwd.h"
#include "framework/totals/UnitControls.h"
#include "platform/db/Query.h"

#include <QDialog>
#include <functional>

namespace rolvane {

class TLTotalsF;

// The two-page statistic wizard of the student centre: page 1 chooses the units of the school tree
// (tree, add button, unit list with its delete menu, drag and drop), page 2 is the statistic's own;
// its buttons Button3 (back), Button4 (run), Button5 (cancel) are made here, placed by Step2Layout.
class TUnitWizardF : public QDialog, public fw::UnitControls {
    Q_OBJECT
public:
    // centred: sized and placed in the middle of the desktop.
    TUnitWizardF(const QString& objectName, const QString& caption, const QString& welcome, QWidget* owner,
                 bool centred = true);

    QStackedWidget* Notebook1;
    QWidget* Step1;
    QWidget* Step2;
    QPushButton* Button3;
    QPushButton* Button4;
    QPushButton* Button5;
    db::Query ADOQuery1; // on the school database

protected:
    // The centre the result goes to: its form variable, or the owner.
    TLTotalsF* centre() const;
    // Runs the statistic into the centre, shows its tab and closes; on a failure the message is shown,
    // the centre shows what it held and the wizard stays. Nothing without a centre.
    void runIntoCentre(const std::function<void(TLTotalsF*)>& compute);
    // Page 2's layout; the subclass adds its controls, then calls addStep2Buttons.
    QVBoxLayout* Step2Layout;
    void addStep2Buttons();
    void updateNext();
};

} // namespace rolvane
