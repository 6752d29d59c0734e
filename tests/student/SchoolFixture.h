/*
 * Gives tests a small school database to work on. A test fixture derives from School, whose
 * constructor opens a new installation and fills it with units and students before the test body
 * runs. The helpers then read that data through the shared connection c or find nodes in a
 * window's tree.
 */
#pragma once
#include "framework/startup/LDml.h"
#include "platform/db/Connection.h"
#include "platform/ui/TreeView.h"
#include "support/Installation.h"
#include "support/Seams.h"
#include "support/Units.h"

#include <QDate>
#include <gtest/gtest.h>

namespace testsupport {

// A fresh installation with two grades of one class each. 一年级1班 graduates today and holds 张三
// (attending), 李四 (kind 1), 孙九 (not attending, kind 2) and 周八 (lent out, kind 3); 二年级1班
// graduates tomorrow and holds 赵六 and 钱七.
struct School : ::testing::Test {
    Seams seams;
    Installation inst;
    // Depends on inst for its path, so it is declared after it and destroyed before it.
    TLDmlF dml{fw::Program::Student, inst.path()};
    // Points into dml and is valid as long as the fixture lives.
    db::Connection* c = &dml.ADOConnShared;
    QString s;
    int classA = 0, classB = 0;

    School()
    {
        EXPECT_TRUE(dml.open());
        s = setupValue(QStringLiteral("School"), QStringLiteral("Code"));
        const QDate today = QDate::currentDate();
        unit(s + "0", "一年级", s, 2, 0, today);
        classA = unit(s + "00", "一年级1班", s + "0", 3, 1, today);
        unit(s + "1", "二年级", s, 2, 0, today);
        // Ends one day later than the others, so tests can tell today's graduates from the rest.
        classB = unit(s + "10", "二年级1班", s + "1", 3, 1, today.addDays(1));
        student(classA, "S001", "张三", 0);
        student(classA, "S002", "李四", 1);
        student(classA, "S009", "孙九", 2);
        student(classA, "S008", "周八", 3);
        student(classB, "S101", "赵六", 0);
        student(classB, "S102", "钱七", 0);
    }
    int unit(const QString& code, const char* name, const QString& parent, int level, int kind, const QDate& over)
    {
        return addUnit(*c, code, QString::fromUtf8(name), parent, level, kind, over);
    }
    // The last argument is StudentKind; sex and folk are the same for everyone.
    void student(int cls, const char* no, const char* name, int kind)
    {
        c->execute(QStringLiteral("Insert Into XStudents (ClassID, StudentNo, Name, Sex, Folk, StudentKind) "
                                  "Values (:C, :S, :N, '男', '汉族', :K)"),
                   {{"C", cls}, {"S", QString::fromUtf8(no)}, {"N", QString::fromUtf8(name)}, {"K", kind}});
    }
    int count(const QString& sql, const QVariantMap& p = {}) { return c->scalar(sql, p).toInt(); }
    // Compares the text of the first column exactly.
    static ui::TreeNode* node(ui::TreeView* tree, const QString& caption)
    {
        return tree->findNode([&](ui::TreeNode* n) { return n->text(0) == caption; });
    }
    // Lists the names in the dataset's current order. Rows are read by index, so the cursor stays
    // where it is.
    static QStringList names(const db::Dataset& d)
    {
        QStringList out;
        const int f = d.fieldByName(QStringLiteral("Name")).index();
        for (int r = 0; r < d.rowCount(); ++r)
            out << d.valueAt(r, f).toString();
        return out;
    }
};

} // namespace testsupport
