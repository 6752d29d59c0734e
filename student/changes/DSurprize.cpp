#include "student/changes/DSurprize.h"

#include "framework/helpers/Helpers.h"
#include "framework/startup/LDml.h"
#include "platform/db/Query.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/TreeView.h"

#include <QLabel>
#include <QMenu>
#include <QToolButton>
#include <QVBoxLayout>

namespace rolvane {

TDSurprizeF* DSurprizeF = nullptr;

const std::array<SurprizeTable, 14>& SurprizeTables()
{
    static const std::array<SurprizeTable, 14> list{{
        {"学生异动明细查询", "XUnconvty"},
        {"学生降级情况查询", "XDegrade"},
        {"学生跳级情况查询", "XSkipGrade"},
        {"学生转班情况查询", "XChgClass"},
        {"学生借入情况查询", "XInClassJ"},
        {"学生借出情况查询", "XOutClassJ"},
        {"学生转入情况查询", "XInClassZ"},
        {"学生转出情况查询", "XOutClassZ"},
        {"学生休学情况查询", "XStopClass"},
        {"学生复学情况查询", "XResumeClass"},
        {"学生流失情况查询", "XLost"},
        {"流失回收情况查询", "XUnLost"},
        {"学生死亡情况查询", "XDied"},
        {"学生退学情况查询", "XLeaveSchool"},
    }};
    return list;
}

std::vector<DictColumn> SurprizeColumns(db::Query& dictionary, const QString& table)
{
    if (dictionary.active())
        dictionary.close();
    dictionary.paramByName(QStringLiteral("ATableName")).setValue(table);
    dictionary.open();
    std::vector<DictColumn> out;
    for (dictionary.first(); !dictionary.eof(); dictionary.next()) {
        if (dictionary.fieldByName(QStringLiteral("SystemField")).asInteger() != 0
            || dictionary.fieldByName(QStringLiteral("FieldVisibled")).asInteger() != 1)
            continue;
        DictColumn c;
        c.fieldName = dictionary.fieldByName(QStringLiteral("FieldName")).asString();
        c.title = dictionary.fieldByName(QStringLiteral("FieldName_c")).asString();
        c.width = dictionary.fieldByName(QStringLiteral("FieldColWidth")).asInteger();
        c.canIndex = dictionary.fieldByName(QStringLiteral("CanIndex")).asInteger() != 0;
        out.push_back(c);
    }
    dictionary.close();
    return out;
}

TDSurprizeF::TDSurprizeF(QWidget* owner)
    : TKpTableQueryF(QStringLiteral("DSurprizeF"), QStringLiteral("学生异动查询"), QStringLiteral("选择学生异动数据表"),
                     QStringLiteral("选择所查询班级,将自动过滤所选班级的异动学生!"),
                     {QStringLiteral("StudtnesYD.Flt"), QStringLiteral("Surprize.rep")}, owner)
{
    Panel1 = new QLabel(QStringLiteral("〖学生异动明细数据〗"), this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setAlignment(Qt::AlignCenter);
    Panel1->setFrameShape(QFrame::StyledPanel);
    Panel1->setMinimumHeight(24);
    ContentLayout->addWidget(Panel1);
    DBGrid1 = new ui::DBGrid(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    ContentLayout->addWidget(DBGrid1, 1);
    setupGrid(DBGrid1);
    CurrentGrid = DBGrid1;

    const auto& tables = SurprizeTables();
    for (size_t i = 0; i < tables.size(); ++i) {
        QAction* a = TableMenu->addAction(QString::fromUtf8(tables[i].entry));
        a->setObjectName(QStringLiteral("N_Table%1").arg(i));
        a->setData(int(i));
        TableEntries[i] = a;
        connect(a, &QAction::triggered, this, [this, i] { guarded([this, i] { PickTable(int(i)); }); });
        if (i == 0)
            TableMenu->addSeparator();
    }
    SetDropdownRadio(ToolButton4);
    // The context menu's 数据过滤 runs the filter here as well.
    connect(N_Filter, &QAction::triggered, this, [this] { guarded([this] { Filter(); }); });

    CurrentTable = QStringLiteral("XUnconvty");
    treeReady_ = false;
    ui::TreeNode* first = nullptr;
    guarded([this, &first] {
        first = buildTree();
        if (TreeView1->topLevelItemCount() > 0)
            TreeView1->topLevelItem(0)->setExpanded(true);
    });
    treeReady_ = true;
    guarded([this, first] {
        openAt(first);
        BuildColumns();
        CDSetKpMg.setIndexFieldNames(QStringLiteral("StudentNo"));
    });
}

QString TDSurprizeF::reportCaption() const { return Panel1->text(); }

void TDSurprizeF::BuildColumns()
{
    clearSortEntries();
    std::vector<ui::GridColumn> cols;
    if (LDmlF) {
        const QColor tint = QColor::fromRgb(0xE4, 0xE6, 0xCC); // 13428452 = $CCE6E4 (BGR)
        int index = 0;
        for (const DictColumn& d : SurprizeColumns(LDmlF->LQyDataDict_TblInfo, CurrentTable)) {
            ui::GridColumn c;
            c.fieldName = d.fieldName;
            c.title = d.title;
            c.width = d.width;
            if (d.fieldName.compare(QLatin1String("StudentNo"), Qt::CaseInsensitive) == 0
                || d.fieldName.compare(QLatin1String("Name"), Qt::CaseInsensitive) == 0) {
                c.readOnly = true;
                c.color = tint;
                c.font = DBGrid1->titleFont();
            }
            cols.push_back(c);
            if (d.canIndex)
                addSortEntry(d.title, index);
            ++index;
        }
    }
    DBGrid1->setColumns(cols);
    finishSortEntries();
}

void TDSurprizeF::PickTable(int tag)
{
    const auto& tables = SurprizeTables();
    if (tag < 0 || tag >= int(tables.size()))
        return;
    TableEntries[size_t(tag)]->setChecked(true);
    CurrentTable = QString::fromLatin1(tables[size_t(tag)].table);
    Panel1->setText(QStringLiteral("〖") + TableEntries[size_t(tag)]->text() + QStringLiteral("〗"));
    CDSetKpMg.setIndexFieldNames(QStringLiteral("StudentNo"));
    reopenCurrent();
    BuildColumns();
    CDSetKpMg.setIndexFieldNames(QStringLiteral("StudentNo"));
}

} // namespace rolvane
