#pragma once
#include "platform/ui/WidgetsFwd.h"
#include "student/transfer/TransferFile.h"

#include <QDialog>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

namespace db { class Connection; }

namespace rolvane {

// True when `file` opens with `password` and each of its tables and views whose name does not begin
// with "C" or "Z" is among `localTables` (without regard to case). A file without tables, one that
// does not open, a foreign or damaged file give false; the file is never changed.
bool CheckTransferFile(const QString& file, const QString& password, const QStringList& localTables);

// How the file's top unit relates to the local one: 1 the file comes from a unit above, 0 from one
// below, -1 the same or unrelated. `localRoot` receives the local root code.
int CompareRootCodes(const QList<TRow>& fileUnits, const QList<TRow>& localUnits, QString* localRoot);

// Replaces the local rows of `table` of `localStudent` by the file's rows of `incomingStudent`.
void CopyChildRows(db::Connection& file, db::Connection& local, const QString& table, int incomingStudent,
                   int localStudent);

struct TMergeOptions {
    bool photos = false; // 转入学生照片
    bool cards = false;  // 转入卡片数据
    bool health = false; // 转入健康卡数据
};

// Merges an open transfer file into the school database. Each unit with its rules, each class's
// journal replacement and each student with all its rows is one unit of work; a student that fails
// is logged and the batch goes on. `ask` answers the questions (Yes accepts), `log` gets the lines
// with their picture index, `progress` the class being read and the student's row number.
class TTransferMerge {
public:
    TTransferMerge(db::Connection& file, db::Connection& local, const TMergeOptions& options);

    std::function<bool(const QString&)> ask;
    std::function<void(const QString&, int)> log;
    std::function<void(const QString& className, int row, int total)> progress;

    void run();
    int rootRelation() const { return m_relation; }

private:
    // A journal read once, its rows by class and by class and number, each in table order.
    class Journal {
    public:
        void load(const QList<TRow>& rows);
        void add(const TRow& row);
        void removeClass(int classId);
        QList<TRow> ofClass(int classId) const { return m_byClass.value(classId); }
        QList<TRow> of(int classId, const QString& number) const;

    private:
        QHash<int, QList<TRow>> m_byClass;
        QHash<int, QHash<QString, QList<TRow>>> m_byNumber;
    };
    void mergeUnit(const TRow& unit);
    void replaceClassJournal(int incomingId, int localId);
    void mergeClass(const TRow& unit, int localId);
    bool mergeStudent(const TRow& student, const TRow* localStudent, int incomingClass, int localClass,
                      const QString& text);
    void bringJournal(int incomingClass, int localClass, const QString& number, QList<TRow>* added);
    void bringLeaversJournal(int incomingClass, int localClass, const QHash<QString, int>& fileNumbers);
    void deregister(const TRow& student, int incomingClass, int localClass, const QString& text);

    db::Connection& m_file;
    db::Connection& m_local;
    TMergeOptions m_options;
    bool m_filePhotos = false;
    int m_relation = -1;
    QString m_localRoot;
    Journal m_localJournal, m_fileJournal;
    QList<TRow> m_localUnits;
    QHash<QString, int> m_localUnitIds; // by UnitCode, the first row of a code
    QHash<int, QList<TRow>> m_fileRules; // by UnitID
};

// "数据转入": merges a transfer file.
class TDDBentryF : public QDialog {
    Q_OBJECT
public:
    explicit TDDBentryF(QWidget* owner = nullptr);

    void chooseFile(); // …
    void merge();      // 转入数据(&J)
    void setTransferFile(const QString& fileName);

    QLabel *Label1, *Label2, *Label3; // Label3: the chosen file's folder
    QLineEdit* Edit1;
    QToolButton* BtnBrowse;
    QCheckBox *CheckBox1, *CheckBox2, *CheckBox3; // photos, cards, health
    QPushButton* BtnEntry; // 转入数据(&J)
    QPushButton* BtnClose; // 关闭(&C)
    QPushButton* BtnHelp;  // 帮助(&H)
    QWidget* Panel1;       // shown while merging
    QLabel* Label4;
    QProgressBar* ProgressBar1;

    QString TransferFileName;
    QStringList LocalTables;

private:
    QString m_nextFolder;
};

} // namespace rolvane
