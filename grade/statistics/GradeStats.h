#pragma once
#include <QString>
#include <QHash>
#include <QStringList>

#include <functional>
#include <vector>

namespace db {
class Connection;
}
namespace ds {
class MemTable;
}

// What every grade statistic shares, free of widgets: the counted student states, the class set of
// the chosen units, the number formats, and the single-subject ranking.
namespace markvane {

// The data of each subject item of the statistic dialogs.
struct TSubjectListInfo {
    QString ID;
    QString SubjectName_c;
    QString SubjectDataType;
};

// The comma-framed state list of the SysCfg row "TotalStudentState" (",3,5,7,"); empty when the
// row is missing or holds nothing.
QString ReadTotalStates(db::Connection& sys);
// Writes the list into the row (a missing row stays missing).
void SaveTotalStates(db::Connection& sys, const QString& states);
// ",3,5,7," -> "3,5,7"; empty stays empty.
QString StateFilterOf(const QString& totalStates);
// Whether the state ID occurs, framed by commas, in the list.
bool StateListed(const QString& totalStates, int stateId);

// "-1" followed by "," and the ID of every class whose UnitCode begins with one of the codes.
QString BuildClassSet(db::Connection& shared, const QStringList& unitCodes);

// The unit tree read once, for a statistic that visits every chosen unit: answers what GetUnitID,
// GetClassParentCode and BuildClassSet answer for one unit, without a statement per unit.
class UnitDirectory {
public:
    explicit UnitDirectory(db::Connection& shared);
    QString unitId(const QString& unitCode) const;      // "0" when there is none
    bool isClass(const QString& unitId) const;          // CodeKind 1
    QString parentCode(const QString& unitId) const;    // empty when there is no such unit
    QString classSet(const QString& unitCode) const;    // "-1" and the classes of the branch, by ID

private:
    struct Unit {
        qint64 id;
        QString code, parent;
        int kind;
    };
    std::vector<Unit> units_; // by ID
    std::vector<std::pair<QString, qint64>> classesByCode_; // lower-case code, ID: a branch is one range
    QHash<QString, qint64> byCode_;
    QHash<qint64, size_t> byId_;
};

// The CSubjects ID of the exam's subject with that display name; empty when there is none.
QString GetSubjectID(db::Connection& shared, const QString& examId, const QString& name);

// Numbers as the statistics write them: two decimals, standard scores three, half away from zero.
// FormatNumber rounds a grade from its decimal value (up to six decimals); the float form is
// rounded from its binary value.
QString FormatNumber(double value);
QString FormatStandardScore(float value);

// A subject's grades summed in whole units of their last decimal (a grade carries at most its
// subject's decimals), so that averages, deviations and standard scores round once from the true
// value: the nearest double to 73.975 lies below the half-cent. Not exact only for grades beyond
// what whole units hold; those are summed in long double.
struct ScoreSums {
    __extension__ typedef __int128 Wide;
    int N = 0;
    int Decimals = 0;
    Wide Sum = 0, Squares = 0;
    bool Exact = true;
    long double RealSum = 0, RealSquares = 0;
};
// The decimals the grades carry; -1 beyond 6.
int ScoreDecimals(const std::vector<double>& scores);
ScoreSums SumScores(const std::vector<double>& scores);
ScoreSums SumScores(const std::vector<double>& scores, int decimals);
ScoreSums AddScoreSums(const ScoreSums& a, const ScoreSums& b);
// Two decimals (standard score three), half away from zero; "0.00" (0.000) without grades, and the
// standard score also without a deviation.
QString FormatMean(const ScoreSums& s);
QString FormatTotal(const ScoreSums& s);
QString FormatDeviation(const ScoreSums& s);
QString FormatStandardScore(const ScoreSums& unit, const ScoreSums& parent);
// count / n x 100.
QString FormatRate(int count, int n);

// The settings of one single-subject ranking.
struct RankSettings {
    QString GradeTableName;
    QString ExamID;
    QString RankSubject;
    QString RankSubjectID;
    QStringList DisplaySubjects; // checked display subjects in list order (the ranking subject is skipped)
    QString ClassSet;
    QString StateFilter;
    bool SkipTies = true;
};

// The result columns: 名次, 姓名, 学号, 考号, 班级, 任课教师, the ranking subject, the display
// subjects, 班级名次. Answers the number of columns.
int DefineRankColumns(ds::MemTable& table, const RankSettings& s);
// The grade rows counted, best first, one result row each; step runs once per column written.
// Answers the number of grade rows.
int FillRanking(db::Connection& shared, ds::MemTable& table, const RankSettings& s,
                const std::function<void(int rows)>& started = {}, const std::function<void()>& step = {});

} // namespace markvane
