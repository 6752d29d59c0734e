#pragma once
#include "student/statistics/UnitWizard.h"

#include <QDate>
#include <QList>
#include <QString>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

class QGroupBox;
class QLineEdit;
namespace ds {
class MemTable;
}

namespace rolvane {

struct TotalsUnits;

// One age section: whole years from low to high, both included.
struct AgeSection {
    QString caption;
    int low = 0;
    int high = 0;
};

// The ages count on 31 August of today's year, whatever the month.
QDate AgeReferenceDate(const QDate& today);
// The two typed bounds as (smaller, larger); none when either is not a whole number.
std::optional<std::pair<int, int>> ParseAgeBounds(const QString& from, const QString& to);
// "6到8岁" for a range, "7岁" for one year.
QString RangeCaption(int low, int high);
QString YearCaption(int age);

// The students of the unit's classes in one of the states whose age on r lies in [low, high]. The age
// is the month count from the birth month to r's month divided by 12, rounded down; the day of birth
// plays no part and a student without a birth date is in no section.
qint64 CountAgeSection(db::Query& q, const QString& unitCode, const QList<int>& stateIds, int low, int high,
                       const QDate& r);
// "统计单位名称" (20) and one column per section named by its caption (10); created and opened.
void DefineAgeColumns(ds::MemTable& t, const std::vector<AgeSection>& sections, int unitWidth = 20);
void FillAgeRows(db::Query& q, ds::MemTable& t, const TotalsUnits& units, const QList<int>& stateIds,
                 const std::vector<AgeSection>& sections, const QDate& r, const std::function<void()>& step = {});

// "学生年龄分段统计": units, then the states and the age sections; the result goes into a new tab of
// the centre.
class TLTAgeSectionF : public TUnitWizardF {
    Q_OBJECT
public:
    explicit TLTAgeSectionF(QWidget* owner = nullptr);

    // 直接加入年龄段 (tag 0) and 分点加入年龄段 (tag 1).
    void AddSections(int tag);
    void DeleteSections(int tag); // D2 (0: the selected), A2 (1: all)
    void Button4Click();          // 执行
    void Compute();
    std::vector<AgeSection> Sections() const;
    QList<int> CheckedStates() const;

    ui::ListView* ListView2; // the states
    ui::ListView* ListView3; // the age sections
    QMenu* PopupMenu2;
    QAction* D2;
    QAction* A2;
    QGroupBox* GroupBox1;
    QLineEdit* Edit1;
    QLineEdit* Edit2;
    QPushButton* Button6;
    QPushButton* Button7;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void addSection(const QString& caption, int low, int high);
    void updateAddButtons();
};

} // namespace rolvane
