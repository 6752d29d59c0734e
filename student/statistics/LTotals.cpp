/*
 * Lets the user choose a statistic and runs it. RunStatistic opens a modal wizard for three of the
 * kinds and sends the other four through runOverUnits, which asks for the units, opens a result
 * tab and calls one callback for the columns, then one for the rows. The callbacks write to
 * CurrentDataSet, so the tab has to exist before they run. Count statistics get there by way of
 * runCountStatistic, the ratio directly.
 */
#include "student/statistics/LTotals.h"

#include "framework/startup/LDml.h"
#include "platform/ui/Modal.h"
#include "platform/ui/Prompter.h"
#include "platform/ui/WaitCursor.h"
#include "student/statistics/LNewTolal.h"
#include "student/statistics/LSeleTtlClass.h"
#include "student/statistics/LTAgeSection.h"
#include "student/statistics/LTExceptDtl.h"
#include "student/statistics/LTStudBase.h"
#include "student/statistics/TotalsStats.h"

namespace rolvane {

TLTotalsF* LTotalsF = nullptr;

TLTotalsF::TLTotalsF(QWidget* owner) : TTotalsFrameF(fw::Program::Student, owner)
{
    setObjectName(QStringLiteral("LTotalsF"));
}

TLTotalsF::~TLTotalsF() = default;

// Has to agree with the cases of RunStatistic, where a kind outside 0 to 6 does nothing.
bool TLTotalsF::KindAvailable(int kind)
{
    return kind >= 0 && kind <= 6;
}

void TLTotalsF::NewStatistic()
{
    int kind = -1;
    {
        // The block destroys the dialog before the chosen statistic opens its own window.
        TLNewTolalF dialog(this);
        for (int k = 0; k < 7; ++k)
            dialog.setKindAvailable(k, KindAvailable(k));
        ui::showModal(dialog);
        kind = dialog.SelectedKind;
    }
    RunStatistic(kind);
}

void TLTotalsF::RunStatistic(int kind)
{
    switch (kind) {
    case 0: RunBasicStatistic(); break;
    case 1: RunStateStatistic(); break;
    case 2: {
        TLTAgeSectionF wizard(this);
        ui::showModal(wizard);
        break;
    }
    case 3: {
        TLTExceptDtlF wizard(this);
        ui::showModal(wizard);
        break;
    }
    case 4: RunRatioStatistic(); break;
    case 5: RunAwardStatistic(); break;
    case 6: RunPunishmentStatistic(); break;
    default: break;
    }
}

void TLTotalsF::RunBasicStatistic()
{
    TLTStudBaseF wizard(this);
    ui::showModal(wizard);
}

void TLTotalsF::runOverUnits(const QString& name, const QString& title, const std::function<int(const TotalsUnits&)>& defineColumns,
                             const std::function<void(const TotalsUnits&)>& fillRows)
{
    TotalsUnits units;
    {
        TLSeleTtlClassF chooser(this);
        chooser.setWindowTitle(name);
        ui::showModal(chooser);
        // Leaving here, before NewStatisticTab, means an unconfirmed choice adds no tab.
        if (!chooser.Confirmed)
            return;
        units.codes = chooser.UnitCodes;
        units.names = chooser.UnitNames;
    }
    ui::WaitCursor wait;
    NewStatisticTab(title, true);
    try {
        // Columns come first because their number sizes the progress bar: 3 units with 4 kinds
        // make 6 columns and a maximum of 18, and a count row steps once per column.
        const int columns = defineColumns(units);
        ShowProgress(true);
        SetProgressMax(units.count() * columns);
        // Lives only inside the try block, so it is gone before the progress bar is hidden, on
        // success and on an exception alike.
        Filling fill(*this);
        fillRows(units);
    } catch (const std::exception& e) {
        ShowProgress(false);
        ShowActiveTab(true);
        ui::error(QString::fromUtf8(e.what()));
        return;
    }
    ShowProgress(false);
    ShowActiveTab(true);
}

void TLTotalsF::runCountStatistic(const QString& name, const QString& title, const std::function<QStringList()>& kinds,
                                  const QString& totalCaption, const QString& source, const QString& kindColumn)
{
    // Capturing the arguments by reference is sound because runOverUnits calls both callbacks
    // before it returns.
    runOverUnits(
        name, title,
        [this, &kinds, &totalCaption](const TotalsUnits& units) {
            DefineCountColumns(*CurrentDataSet, kinds(), totalCaption, UnitColumnWidth(units.names));
            return CurrentDataSet->fieldCount();
        },
        [this, &source, &kindColumn](const TotalsUnits& units) {
            // Rows find their column by name, so kinds must yield the values of kindColumn; a
            // value without a column is left out of the total too.
            FillCountRows(&LDmlF->ADOConnShared, LTQyTemp, *CurrentDataSet, source, kindColumn, units,
                          [this] { StepProgress(); });
        });
}

void TLTotalsF::RunStateStatistic()
{
    // Columns come from the code list, so a state that no student has still shows zeros.
    runCountStatistic(QStringLiteral("学生学籍状态统计"), QStringLiteral("学生学籍状态统计表"),
                      [] { return StateColumnNames(LDmlF->ADOQyCodes); }, QStringLiteral("合计人数"),
                      QStringLiteral("VStateTotal"), QStringLiteral("CodeValue"));
}

void TLTotalsF::RunAwardStatistic()
{
    // Counts award rows, not students: two awards of one student add 2. Rows with an empty kind
    // share the column "(未填)".
    runCountStatistic(QStringLiteral("学生获奖情况统计"), QStringLiteral("学生获奖情况统计表"),
                      [] { return DistinctKinds(&LDmlF->ADOConnShared, QStringLiteral("XHortation")); },
                      QStringLiteral("合计获奖次数"), QStringLiteral("XHortation"), QStringLiteral("Kind"));
}

void TLTotalsF::RunPunishmentStatistic()
{
    runCountStatistic(QStringLiteral("学生处罚情况统计"), QStringLiteral("学生处罚情况统计表"),
                      [] { return DistinctKinds(&LDmlF->ADOConnShared, QStringLiteral("XPunish")); },
                      QStringLiteral("合计处罚次数"), QStringLiteral("XPunish"), QStringLiteral("Kind"));
}

void TLTotalsF::RunRatioStatistic()
{
    runOverUnits(
        QStringLiteral("学生异动比率统计"), QStringLiteral("学生异动比率统计表"),
        [this](const TotalsUnits& units) {
            DefineRatioColumns(*CurrentDataSet, UnitColumnWidth(units.names));
            return CurrentDataSet->fieldCount();
        },
        [this](const TotalsUnits& units) {
            // With a=90, b=10, c=20 and d=114 a row reads 100, 90, 90.00%, 120, 114, 95.00%,
            // 5.00%; a zero divisor gives "0.00" without the percent sign.
            FillRatioRows(LTQyTemp, *CurrentDataSet, units, [this] { StepProgress(); });
        });
}

} // namespace rolvane
