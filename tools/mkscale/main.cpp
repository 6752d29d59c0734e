// mkscale: fills an installation with a district of generated students, so that statistics, lists,
// printing and transfers can be measured at scale (bench_scale) and their results compared.
//   mkscale <installation folder> <students> [seed]
// The folder is a copy of a fresh installation (build/dist). Under its top unit come schools of six
// grades of eight classes of 45 students; about one in ten has a photo; the journal, the detail tables
// and the rewards hold rows for a share of them; one exam ("期中考试") has a grade table with three
// numeric subjects and a comment for every attending student, and a teacher per class and subject.
// Units are written as the school structure window writes them (a grade with its classes takes the
// default number rules), and each grade's dates as its attribute dialog sets them (start of its year,
// six years, the end of schooling), so that numbering, demotion, skipping and graduation work on the
// district. Everything is written in one transaction; the planner statistics are refreshed at the end.

#include "grade/exams/ExamTables.h"
#include "platform/db/Connection.h"
#include "platform/db/Jet.h"
#include "student/structure/UnitCodes.h"

#include <sqlite3.h>

#include <QBuffer>
#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QImage>

#include <cstdio>
#include <random>
#include <stdexcept>

namespace {

// These sizes make a full school 6 * 8 * 45 = 2160 students. Grade and class numbers go into the
// unit codes, the grade as a single digit, so more than nine grades would change the code's
// length.
constexpr int kGrades = 6;
constexpr int kClassesPerGrade = 8;
constexpr int kPerClass = 45;
constexpr int kYears = 6; // of schooling

// A plain 96x128 picture in one colour, with the seed as its hue. BMP does not compress it here,
// so each photo carries 96 * 128 * 3 = 36864 bytes of pixels whatever the seed.
QByteArray photoBytes(int seed)
{
    QImage img(96, 128, QImage::Format_RGB888);
    img.fill(QColor::fromHsv(seed % 360, 80, 220));
    QByteArray out;
    QBuffer b(&out);
    b.open(QIODevice::WriteOnly);
    img.save(&b, "BMP");
    return out;
}

// The draws below use the fixed sizes 16 for surnames and 20 for given names, so a change to
// either list must change those numbers too.
const char* const kSurnames[] = {"王", "李", "张", "刘", "陈", "杨", "赵", "黄", "周", "吴", "徐", "孙", "胡", "朱", "高", "林"};
const char* const kGiven[] = {"伟", "芳", "娜", "敏", "静", "丽", "强", "磊", "军", "洋", "勇", "艳", "杰", "涛", "明", "超", "秀英", "晓东", "子涵", "雨轩"};

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: mkscale <installation folder> <students> [seed]\n");
        return 2;
    }
    const QDir dir(QString::fromLocal8Bit(argv[1]));
    // Text that is not a number counts as 0, which still writes the exam and its table but no
    // units or students.
    const int students = std::atoi(argv[2]);
    // The fixed default seed makes repeated runs draw the same numbers. School years and birth
    // years still follow today's date.
    std::mt19937 rng(argc > 3 ? unsigned(std::atoi(argv[3])) : 20260901u);
    // True for draws from 0 up to percent - 1 out of 0 to 99. Each call uses up one number of the
    // generator, so adding, removing or moving a call changes all data generated after it.
    auto chance = [&](int percent) { return int(rng() % 100) < percent; };
    try {
        db::Connection c(dir.filePath(QStringLiteral("Datas/HVShared.mdb")));
        c.open();
        // The top unit's code is the prefix of every code made here. If several rows have CodeKind
        // -1, the one with the lowest ID is taken.
        const QString top = c.scalar(QStringLiteral("Select UnitCode From XClassStru Where CodeKind=-1 Order By ID")).toString();
        if (top.isEmpty())
            throw std::runtime_error("the installation has no top unit");
        // A second run would generate the same unit codes under the same top unit, so an
        // installation with students is refused.
        if (c.scalar(QStringLiteral("Select Count(*) From XStudents")).toInt() > 0)
            throw std::runtime_error("the installation already holds students");

        const int perSchool = kGrades * kClassesPerGrade * kPerClass;
        // Rounds up to whole schools; the last may be partly filled. For 5000 students, (5000 +
        // 2159) / 2160 gives 3 schools, and the third takes the remaining 680: one full grade of
        // 360, seven classes of 45 and five students in an eighth.
        const int schools = std::max(1, (students + perSchool - 1) / perSchool);
        const QDate today = QDate::currentDate();
        // The year in which the current school year began: March 2025 gives 2024, October 2025
        // gives 2025.
        const int autumn = today.month() >= 9 ? today.year() : today.year() - 1;
        const QList<QByteArray> photos = {photoBytes(1), photoBytes(120), photoBytes(240)};

        c.beginTransaction();
        // Looks up the parent's ID by its code, so a parent must be created before its children.
        // The returned ID links classes to students and teachers.
        auto unit = [&](const QString& code, const QString& name, const QString& parent, int level, int kind,
                        bool withRules) {
            const int parentId =
                c.scalar(QStringLiteral("Select Min(ID) From XClassStru Where UnitCode=:P"), {{"P", parent}}).toInt();
            return qint64(rolvane::CreateUnit(&c, {name, code, parent, parentId, level, kind}, withRules, today));
        };
        // The exam and its grade table.
        c.execute(QStringLiteral("Insert Into CExam (ExamName, AcademicYear, Term, ExamKind, ExamOvered) "
                                 "Values ('期中考试', :Y, '第一学期', '期中', 0)"),
                  {{"Y", QStringLiteral("%1-%2").arg(autumn).arg(autumn + 1)}});
        // The grade table's name is derived from the exam's ID, so the exam is inserted first and
        // given the name by an update. The row ID must be read before another insert on this
        // connection replaces it.
        const int examId = int(qint64(sqlite3_last_insert_rowid(c.handle())));
        const QString gradeTable = markvane::GradeTableNameOf(examId);
        c.execute(QStringLiteral("Update CExam Set GradeTableName=:T Where ID=:E"), {{"T", gradeTable}, {"E", examId}});
        QList<markvane::TSubjectInfo> subjects;
        QList<qint64> subjectIds;
        const char* const names[] = {"语文", "数学", "英语", "评语"};
        // The first three subjects are numeric with a maximum of 100. The fourth is the comment,
        // with kind 1 and maximum 0. The list index also serves as SubjectIndex and, through
        // subjectIds, links the teachers to their subjects.
        for (int i = 0; i < 4; ++i) {
            markvane::TSubjectInfo s;
            s.SubjectName = s.SubjectName_c = QString::fromUtf8(names[i]);
            s.SubjectKind = i == 3 ? 1 : 0;
            s.MaxValue = i == 3 ? 0 : 100;
            c.execute(QStringLiteral("Insert Into CSubjects (ExamID, SubjectIndex, SubjectName, SubjectName_c, SubjectKind, "
                                     "SubjectDataType, DecimalDigits, MaxValue, ExcellencePoint, GoodPoint, MiddlingPoint, "
                                     "PassPoint, FailPoint, MinValue, InputKind) "
                                     "Values (:E, :I, :N, :N, :K, :T, 1, :M, 90, 80, 70, 60, 40, 0, 0)"),
                      {{"E", examId}, {"I", i}, {"N", s.SubjectName_c}, {"K", s.SubjectKind},
                       {"T", markvane::SubjectDataTypeOf(s.SubjectKind)}, {"M", s.MaxValue}});
            subjectIds << qint64(sqlite3_last_insert_rowid(c.handle()));
            subjects << s;
        }
        // The table's columns come from the collected subjects, so the list must be complete here.
        // The insert of grade rows below spells out the subject names as columns and has to change
        // along with them.
        c.execute(markvane::GradeTableDefinition(gradeTable, false, subjects));
        for (const QString& sql : markvane::GradeTableIndexes(gradeTable))
            c.execute(sql);

        // Counts students across all schools. Every loop tests it, so generation stops in
        // mid-class once the requested number is reached, and no empty unit is created after that.
        int made = 0;
        std::normal_distribution<double> score(74, 13);
        // Marks spread around 74 with a deviation of 13, rounded to half points and held within 0
        // to 100: 81.3 becomes 163 / 2 = 81.5, and 103.2 becomes 100.
        auto mark = [&] { return QVariant(std::clamp(std::round(score(rng) * 2) / 2, 0.0, 100.0)); };
        for (int sc = 0; sc < schools && made < students; ++sc) {
            // Codes grow by level: two digits for the school, one for the grade, two for the
            // class. Under top unit "1", the first school is "101", its third grade "1013" and
            // that grade's second class "101302".
            const QString schoolCode = top + QStringLiteral("%1").arg(sc + 1, 2, 10, QChar('0'));
            unit(schoolCode, QStringLiteral("第%1中心小学").arg(sc + 1), top, 2, 0, false);
            for (int g = 0; g < kGrades && made < students; ++g) {
                const QString gradeCode = schoolCode + QString::number(g + 1);
                // Higher grades started earlier: with autumn 2025, the third grade (g = 2) started
                // on 1 September 2023.
                const QDate start(autumn - g, 9, 1);
                const qint64 grade = unit(gradeCode, QStringLiteral("%1年级").arg(g + 1), schoolCode, 3, 0, true);
                // The grade's attributes before its classes, which take its dates and rules.
                std::vector<rolvane::NoRule> rules;
                // Saving the attributes takes a rule list as well as the dates, so the rules the
                // grade received on creation are read back and passed along.
                for (const rolvane::IndexedRule& r : rolvane::ReadNoRules(&c, int(grade)))
                    rules.push_back(r.rule);
                rolvane::SaveUnitAttributes(&c, {int(grade)}, start, kYears, rules);
                for (int k = 0; k < kClassesPerGrade && made < students; ++k) {
                    const QString classCode = gradeCode + QStringLiteral("%1").arg(k + 1, 2, 10, QChar('0'));
                    const QString className = QStringLiteral("%1(%2)班").arg(g + 1).arg(k + 1);
                    const qint64 cls = unit(classCode, className, gradeCode, 4, 1, true);
                    // One teacher per subject. The surname index (k + t) % 16 gives the four
                    // teachers of a class different surnames and uses no random number.
                    for (int t = 0; t < 4; ++t)
                        c.execute(QStringLiteral("Insert Into CTeachers (ExamID, ClassID, SubjectID, TeacherName) "
                                                 "Values (:E, :C, :S, :N)"),
                                  {{"E", examId}, {"C", cls}, {"S", subjectIds[t]},
                                   {"N", QString::fromUtf8(kSurnames[(k + t) % 16]) + QStringLiteral("老师")}});
                    for (int p = 0; p < kPerClass && made < students; ++p, ++made) {
                        // The class code without its first character, then the place in the class:
                        // "101302" and place 7 give "0130207". Two digits suffice for 45 students.
                        const QString no = classCode.mid(1) + QStringLiteral("%1").arg(p + 1, 2, 10, QChar('0'));
                        const QString name = QString::fromUtf8(kSurnames[rng() % 16]) + QString::fromUtf8(kGiven[rng() % 20]);
                        const QString sex = chance(50) ? QStringLiteral("男") : QStringLiteral("女");
                        // Born in the school year six years before starting, a few a year older or younger.
                        const int age = 6 + g + (chance(8) ? 1 : 0) - (chance(3) ? 1 : 0);
                        // The birth year is counted back from the current school year: autumn 2025
                        // and age 8 give 2017. At most 364 days are added to 1 January, so the
                        // date stays within that year.
                        QVariant born = QDate(autumn - age, 1, 1).addDays(qint64(rng() % 365));
                        // About one student in a hundred has no birth date, so that lists and
                        // statistics also meet an empty value.
                        if (chance(1))
                            born = QVariant();
                        // Mostly attending; some joined later (借读), some suspended (休学, kind 2), some lent out.
                        int state = 101, kind = 0;
                        // One draw decides among exclusive cases: 0 to 2 gives state 103, 3 and 4
                        // give 104, 5 gives 102, and the remaining 94 in a hundred stay at 101.
                        const int r = int(rng() % 100);
                        if (r < 3) {
                            state = 103;
                            kind = 1;
                        } else if (r < 5) {
                            state = 104;
                            kind = 2;
                        } else if (r < 6) {
                            state = 102;
                            kind = 3;
                        }
                        // Students with a photo share the three prepared pictures in turn by
                        // running number; the others store no value.
                        const QVariant photo = chance(10) ? QVariant(photos[made % 3]) : QVariant();
                        c.execute(QStringLiteral("Insert Into XStudents (ClassID, StudentNo, Name, Sex, BornDate, NativePlace, "
                                                 "Folk, InSchoolDate, PoliticsInfo, HomeAddress, HouseholderName, Tel, Photo, "
                                                 "State, StudentKind) Values (:C, :No, :N, :S, :B, '浙江省', '汉族', :I, "
                                                 "'少先队员', :A, :H, :T, :P, :St, :K)"),
                                  {{"C", cls}, {"No", no}, {"N", name}, {"S", sex}, {"B", born}, {"I", start},
                                   {"A", QStringLiteral("城关镇%1号").arg(made % 997 + 1)},
                                   {"H", QString::fromUtf8(kSurnames[rng() % 16]) + QStringLiteral("父")},
                                   {"T", QStringLiteral("0571-%1").arg(80000000 + made)}, {"P", photo},
                                   {"St", state}, {"K", kind}});
                        // Read at once, because the journal and reward inserts below replace the
                        // connection's last row ID. The grade row needs the student's own ID.
                        const qint64 sid = qint64(sqlite3_last_insert_rowid(c.handle()));
                        // A day 30 to 229 days after the grade's start, used for the student's
                        // journal, reward and punishment rows alike. A start on 1 September gives
                        // 1 October at the earliest.
                        const QDate day = start.addDays(30 + qint64(rng() % 200));
                        // A suspension writes a detail row and a journal row. It begins on the day
                        // it is recorded, ends a year later and is not marked as resumed. Students
                        // in state 102 get neither kind of row.
                        if (state == 104) {
                            c.execute(QStringLiteral("Insert Into XStopClass (ClassID, StudentNo, Name, SrcClass, StopDate, "
                                                     "BeginDate, EndDate, IsResume) Values (:C, :No, :N, :Src, :D, :D, :E, 0)"),
                                      {{"C", cls}, {"No", no}, {"N", name}, {"Src", className}, {"D", day}, {"E", day.addYears(1)}});
                            c.execute(QStringLiteral("Insert Into XUnconvty (ClassID, StudentNo, Name, SrcClass, UnconvKind, "
                                                     "UnconvDate, ChangeKind) Values (:C, :No, :N, :Src, '休学', :D, 2)"),
                                      {{"C", cls}, {"No", no}, {"N", name}, {"Src", className}, {"D", day}});
                        } else if (state == 103) {
                            // From is an SQL keyword, so the column name needs its brackets.
                            c.execute(QStringLiteral("Insert Into XInClassJ (ClassID, StudentNo, Name, InDate, [From], ToClass) "
                                                     "Values (:C, :No, :N, :D, '外区学校', :Src)"),
                                      {{"C", cls}, {"No", no}, {"N", name}, {"Src", className}, {"D", day}});
                            // The student came into this class, so it is stored as DstClass, where
                            // the suspension above fills SrcClass.
                            c.execute(QStringLiteral("Insert Into XUnconvty (ClassID, StudentNo, Name, DstClass, UnconvKind, "
                                                     "UnconvDate, ChangeKind) Values (:C, :No, :N, :Src, '借读', :D, 0)"),
                                      {{"C", cls}, {"No", no}, {"N", name}, {"Src", className}, {"D", day}});
                        }
                        // Reward and punishment are drawn independently of each other and of the
                        // state, so a student can have both.
                        if (chance(10))
                            c.execute(QStringLiteral("Insert Into XHortation (ClassID, StudentNo, Name, Kind, ByUnit, HortationDate) "
                                                     "Values (:C, :No, :N, :K, '学校', :D)"),
                                      {{"C", cls}, {"No", no}, {"N", name},
                                       {"K", chance(50) ? QStringLiteral("三好学生") : QStringLiteral("优秀班干部")}, {"D", day}});
                        if (chance(2))
                            c.execute(QStringLiteral("Insert Into XPunish (ClassID, StudentNo, Name, Kind, ByUnit, PunishDate) "
                                                     "Values (:C, :No, :N, '警告', '学校', :D)"),
                                      {{"C", cls}, {"No", no}, {"N", name}, {"D", day}});
                        // Suspended and lent-out students have no grade row at all, which differs
                        // from an attending student whose marks are empty.
                        if (state == 101 || state == 103) {
                            const QVariant absent; // about one in fifty misses a subject
                            // Each numeric subject draws its own absence, stored as an empty value
                            // and not as 0, so a student may miss one subject and have marks in
                            // the others. The exam number is "K" before the student number.
                            c.execute(QStringLiteral("Insert Into ") + db::quoteName(gradeTable) +
                                          QStringLiteral(" (StudentID, ClassID, Name, StudentNo, ExamNumber, State, 语文, 数学, 英语, 评语) "
                                                         "Values (:Id, :C, :N, :No, :X, :St, :A, :B, :E, :P)"),
                                      {{"Id", sid}, {"C", cls}, {"N", name}, {"No", no}, {"X", QStringLiteral("K") + no},
                                       {"St", state}, {"A", chance(2) ? absent : mark()}, {"B", chance(2) ? absent : mark()},
                                       {"E", chance(2) ? absent : mark()},
                                       {"P", chance(30) ? QVariant(QStringLiteral("良好")) : QVariant()}});
                        }
                    }
                }
            }
        }
        // Nothing is committed before the whole district is written; an exception on the way skips
        // this line and ends in the handler below.
        c.commit();
        // Runs after the commit, when the tables have their final sizes, so that SQLite plans
        // queries for the full district.
        c.execute(QStringLiteral("ANALYZE"));
        c.close();
        std::printf("mkscale: %d students in %d schools, exam %d (%s)\n", made, schools, examId, qPrintable(gradeTable));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "mkscale: %s\n", e.what());
        return 1;
    }
    return 0;
}
