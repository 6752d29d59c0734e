/*
 * Configures three record editors on top of the shared card frame: a four-page student card, a
 * health card and a sign-up register. Each editor is described by an Options value holding its
 * grids, prompts, filter file and wizard, which a static function builds and hands to the base
 * constructor; the derived constructor then ends with start(). Loading, editing and saving stay in
 * the frame. The overrides add only what differs: a class value on attendance rows, and missing
 * rows plus printing for the register. Their queries and writes go through LDmlF, which must exist
 * by then.
 */
#include "student/records/DKpgl.h"

#include "framework/helpers/ClassTree.h"
#include "framework/helpers/Helpers.h"
#include "framework/startup/LDml.h"
#include "framework/reports/LRepGrid.h"
#include "platform/db/Query.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Modal.h"
#include "platform/ui/Prompter.h"
#include "platform/ui/TreeView.h"
#include "student/records/DKpglPL.h"
#include "student/records/StuKp.h"

#include <QAction>

namespace rolvane {

TDKpglF* DKpglF = nullptr;
TDStu_HealthF* DStu_HealthF = nullptr;
TDStu_SignF* DStu_SignF = nullptr;

namespace {

// Field names go through Latin-1 and must stay ASCII, while titles are decoded as UTF-8, so this
// source has to be saved as UTF-8 for the Chinese captions to survive.
ui::GridColumn C(const char* f, const char* t, bool ro = false, Qt::Alignment a = Qt::AlignLeft | Qt::AlignVCenter)
{
    return CardColumn(QString::fromLatin1(f), QString::fromUtf8(t), ro, a);
}
const Qt::Alignment Right = Qt::AlignRight | Qt::AlignVCenter;

} // namespace

// The order of the entries is the page order. A code column is named twice, once among the columns
// and once in the trailing list, and both spellings must match; an empty list means the page has
// no pick lists.
std::vector<CardGridDef> KpglGrids()
{
    return {
        {QStringLiteral("个人简历"), QStringLiteral("XResume"), QStringLiteral("VResume"),
         {C("StuName", "姓名", true), C("StudentNo", "学号", true), C("DateFromTo", "何年何月至何年何月"),
          C("InSchool", "在何校学习")},
         {}},
        {QStringLiteral("家庭成员"), QStringLiteral("XFamilial"), QStringLiteral("VFamilial"),
         {C("StuName", "姓名", true), C("StudentNo", "学号", true), C("Relation", "家庭成员关系"), C("Name", "成员姓名"),
          C("Age", "年龄"), C("PoliticsInfo", "政治面貌"), C("JobInfot", "工作单位、职务、地址"), C("Tel", "联系电话")},
         {QStringLiteral("Relation"), QStringLiteral("PoliticsInfo")}},
        {QStringLiteral("学年评语"), QStringLiteral("XRemark"), QStringLiteral("VRemark"),
         {C("StuName", "姓名", true), C("StudentNo", "学号", true), C("AcademicYear", "学年"), C("Term", "学期"),
          C("Remark", "评语"), C("RPAndDate", "奖惩及日期"), C("CaseWork", "担任何社会工作"), C("BanZhuRen", "班主任")},
         {QStringLiteral("AcademicYear"), QStringLiteral("Term")}},
        {QStringLiteral("考勤统计"), QStringLiteral("XKaoQing"), QStringLiteral("VKaoQing"),
         {C("GradeClass", "班级", true), C("StuName", "姓名", true), C("StudentNo", "学号", true), C("AcademicYear", "学年"),
          C("Term", "学期"), C("RrivateAffairLeave", "事假(天)"), C("SickLeave", "病假(天)"), C("CutSchool", "旷课(次)"),
          C("BeLateFor", "迟到(次)"), C("LeaveEarly", "早退(次)")},
         {QStringLiteral("AcademicYear"), QStringLiteral("Term")}},
    };
}

// The workbook window of an editor: created over the application, run modally, freed.
template <class W>
static void runWorkbookWindow()
{
    W w(nullptr);
    ui::showModal(w);
}

// The batch wizard W over its editor.
template <class W>
static std::unique_ptr<QDialog> wizard(TCardFrameF* editor)
{
    // The function's address is stored in Options::batchWizard, so W needs a constructor taking
    // the editor and must derive from QDialog for the returned pointer to convert.
    return std::make_unique<W>(editor);
}

static TCardFrameF::Options kpglOptions()
{
    TCardFrameF::Options o;
    o.objectName = QStringLiteral("DKpglF");
    o.title = QStringLiteral("学籍卡片管理");
    o.grids = KpglGrids();
    o.filterFile = QStringLiteral("StudtnesKPMLG.Flt");
    // nodePrompt stays empty here because the window has several pages: the question is then built
    // from the page caption, for example 【家庭成员】表数据已更改，您要保存当前数据吗？
    o.closePrompt = QStringLiteral("数据已更改，您要保存数据吗？");
    o.batchWizard = wizard<TDKpglPLF>;
    o.workbook = runWorkbookWindow<TDStuKpF>;
    return o;
}

// start() is called here and not in the base constructor, since virtual calls made there would not
// yet reach this class's overrides.
TDKpglF::TDKpglF(QWidget* owner) : TCardFrameF(kpglOptions(), owner) { start(); }

// Only the attendance table has GradeClass, so the other pages return at once. The class is looked
// up by the student's ClassID and its UnitCode_c is put in the row; if no class matches, the field
// is left as it was. ADOQyTemp is a shared query, hence the close before its SQL is replaced and
// again after reading.
void TDKpglF::fillSent(ds::MemTable& rows, db::Dataset& student)
{
    if (tableName() != QLatin1String("XKaoQing"))
        return;
    db::Query& q = LDmlF->ADOQyTemp;
    q.close();
    q.setSql(QStringLiteral("Select ID, UnitCode_c From XClassStru Where ID=:ClassID"));
    q.paramByName(QStringLiteral("ClassID")).setValue(student.fieldByName(QStringLiteral("ClassID")).value());
    q.open();
    if (!q.isEmpty())
        rows.fieldByName(QStringLiteral("GradeClass")).setAsString(q.fieldByName(QStringLiteral("UnitCode_c")).asString());
    q.close();
}

static TCardFrameF::Options healthOptions()
{
    TCardFrameF::Options o;
    o.objectName = QStringLiteral("DStu_HealthF");
    o.title = QStringLiteral("学生健康卡管理");
    o.grids = {{QStringLiteral("学生健康"), QStringLiteral("XHealth"), QStringLiteral("VHealth"),
                {C("StuName", "姓名", true), C("StudentNo", "学号", true), C("AcademicYear", "学年"), C("Term", "学期"),
                 C("SG_Stature", "身高(cm)", false, Right), C("TZ_Avoirdupois", "体重(kg)", false, Right),
                 C("SL_Eye_Left", "视力(左)", false, Right), C("SL_Eye_Right", "视力(右)", false, Right),
                 C("XW_Circumference", "胸围", false, Right), C("FHL_Vital_capacity", "肺活量", false, Right),
                 C("LC_Age_Tooth", "龄齿", false, Right), C("H_Note", "患病情况", false, Right)},
                {QStringLiteral("AcademicYear"), QStringLiteral("Term")}}};
    o.filterFile = QStringLiteral("Students_JKGL.Flt");
    o.nodePrompt = QStringLiteral("学生健康表数据已更改，您要保存当前数据吗？");
    o.closePrompt = QStringLiteral("学生健康卡数据已更改，您要保存数据吗？");
    // With a single grid there are no pages to name the send targets, so this caption supplies the
    // one menu item.
    o.sendMenuCaption = QStringLiteral("发送到健康情况");
    o.refreshEnablesOnlyOnChange = true;
    o.batchWizard = wizard<TDJKGLPLF>;
    o.workbook = runWorkbookWindow<TDStu_JKKpF>;
    return o;
}

TDStu_HealthF::TDStu_HealthF(QWidget* owner) : TCardFrameF(healthOptions(), owner) { start(); }

static TCardFrameF::Options signOptions()
{
    TCardFrameF::Options o;
    o.objectName = QStringLiteral("DStu_SignF");
    o.title = QStringLiteral("学生报名登记册管理");
    std::vector<ui::GridColumn> cols = {
        C("StudentNo", "学号", true), C("StuName", "姓名", true), C("Sex", "性别", true, Qt::AlignCenter),
        C("BornDate", "出生年月", true, Right), C("PoliticsInfo", "政治面貌", true, Right),
        C("HouseholderName", "家长姓名", true, Right), C("HomeAddress", "家庭住址", true, Right)};
    static const char* const years[] = {"一", "二", "三", "四", "五", "六"};
    // Adds twelve editable columns, two per school year. y=1, t=0 gives Year1_UpTerm titled
    // 第一学年上期, and y=6, t=1 gives Year6_DownTerm titled 第六学年下期. The field names must match those of
    // VSign_Up and XSign_Up.
    for (int y = 1; y <= 6; ++y)
        for (int t = 0; t < 2; ++t)
            cols.push_back(CardColumn(QStringLiteral("Year%1_%2Term").arg(y).arg(t ? QStringLiteral("Down") : QStringLiteral("Up")),
                                      QStringLiteral("第%1学年%2期").arg(QString::fromUtf8(years[y - 1]),
                                                                         t ? QStringLiteral("下") : QStringLiteral("上")),
                                      false, Right));
    o.grids = {{QStringLiteral("学生报名登记"), QStringLiteral("XSign_Up"), QStringLiteral("VSign_Up"), cols, {}}};
    o.studentList = false;
    o.withAbsent = true;
    o.printButton = true;
    o.filterFile = QStringLiteral("Students_Sign.Flt");
    o.nodePrompt = QStringLiteral("学生报名登记表数据已更改，您要保存当前数据吗？");
    o.closePrompt = QStringLiteral("学生报名登记数据已更改，您要保存数据吗？");
    // These columns are shown from the view but describe the student, so they are kept out of
    // writes to XSign_Up.
    o.skipFields = {QStringLiteral("Sex"), QStringLiteral("BornDate"), QStringLiteral("PoliticsInfo"),
                    QStringLiteral("HouseholderName"), QStringLiteral("HomeAddress")};
    o.batchWizard = wizard<TDBMDJPLF>;
    return o;
}

TDStu_SignF::TDStu_SignF(QWidget* owner) : TCardFrameF(signOptions(), owner)
{
    // The base constructor has to have created ToolButton09 before this connection is made.
    connect(ToolButton09, &QAction::triggered, this, [this] { Print(); });
    start();
}

// Makes the missing register rows once per class node. If 2 of 30 students lack a row, 2 are
// created, written and then reloaded, which also clears the modified state. If none are missing,
// the && skips the write and the reload.
void TDStu_SignF::afterNodeLoaded(ui::TreeNode* node)
{
    auto* info = node->dataAs<TClassTreeNodeInfo>();
    if (info && info->CodeKind == 1 && info->RowsMade == 0) {
        // a failure leaves the made rows as unsaved changes, as they are
        if (CreateSignUpRows(rows(), students()) > 0
            && ApplyCardChanges(LDmlF->ADOConnShared, rows(), tableName(), CardStudentColumns() + opt_.skipFields))
            reloadRows(rows().commandText());
        // Set whether or not the write succeeded, so returning to this node does not create rows
        // again while its info object lives.
        info->RowsMade = 1;
    }
    // Runs for every node, after any reload, so the widths fit the rows finally shown.
    AutoFitGridColumns(activeGrid());
}

// The report receives the window's in-memory table and active grid, not a fresh query, so it works
// on the rows as currently loaded. A closed or empty table ends with a message instead.
void TDStu_SignF::Print()
{
    if (!rows().active() || rows().recordCount() == 0) {
        ui::info(QStringLiteral("没有可打印的数据！"), QStringLiteral("提示"));
        return;
    }
    PrintGridReport(this, activeGrid(), &rows(), QStringLiteral("StudentsMang.rep"), QStringLiteral("报表管理器 -- 学生学籍报表"));
}

} // namespace rolvane
