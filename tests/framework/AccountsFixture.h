/*
 * Gives account tests a newly opened data module and ways to plant and inspect rows of LUsers. A
 * test fills an Account, stores it with addAccount, exercises the program, then reads the result
 * through row, count or matches, all over the module's system connection. Secrets are hashed on
 * the way in unless the account says otherwise, so both current and older storage can be set up.
 */
#pragma once
#include "framework/startup/LDml.h"
#include "framework/accounts/Password.h"
#include "support/Installation.h"
#include "support/Seams.h"

#include <QVariantMap>
#include <gtest/gtest.h>
#include <memory>

// A fresh installation with its data module open, the seams installed, and helpers over LUsers.
class AccountsTest : public ::testing::Test {
protected:
    // Members are destroyed in reverse order, so the seams outlast the installation and the data
    // module, which both may still use them while closing.
    testsupport::Seams seams;
    testsupport::Installation inst;
    std::unique_ptr<TLDmlF> dml;

    static QString admin(const char* key)
    {
        return testsupport::setupValue(QStringLiteral("Administrator"), QString::fromLatin1(key));
    }

    void SetUp() override
    {
        // The asserts are fatal: if the module does not open, or opening shows a message, the test
        // body is not run.
        dml = std::make_unique<TLDmlF>(fw::Program::Student, inst.path());
        ASSERT_TRUE(dml->open());
        ASSERT_TRUE(seams.prompter.shown().empty());
    }
    // Runs before the members are destroyed, so the module is gone while the installation still
    // exists.
    void TearDown() override { dml.reset(); }

    // The defaults let a test name just what matters: Account{name, password} is an ordinary
    // account that may log in. The first two fields are filled by position, so their order counts.
    struct Account {
        QString name;
        QString password;      // stored as given (a plain value of an older database) unless hashed
        bool hashed = true;
        int superUser = 0, sysUser = 0, canLogin = 1, onLine = 0, autoFind = 0;
        QString certName{}, certNo{}, q1{}, a1{}, q2{}, a2{}; // answers stored like the password
    };

    // Answers the highest UserID after the insert, which is the new account's as long as IDs rise
    // with each row.
    qint64 addAccount(const Account& a)
    {
        // An empty value stays empty even for a hashed account. Hashing it would make an unset
        // answer look like a set one.
        auto stored = [&](const QString& s) { return a.hashed && !s.isEmpty() ? fw::hashSecret(s) : s; };
        dml->ADOConnSys.execute(
            QStringLiteral("Insert into LUsers (UserName, PassWord, SuperUser, SysUser, CanLogin, OnLine, AutoFindPassWord, "
                           "CertificateName, CertificateNo, Question1, Answer1, Question2, Answer2) values (:N, :P, :S, "
                           ":Y, :C, :O, :A, :CN, :CNo, :Q1, :A1, :Q2, :A2)"),
            {{"N", a.name}, {"P", stored(a.password)}, {"S", a.superUser}, {"Y", a.sysUser}, {"C", a.canLogin},
             {"O", a.onLine}, {"A", a.autoFind}, {"CN", a.certName}, {"CNo", a.certNo}, {"Q1", a.q1},
             {"A1", stored(a.a1)}, {"Q2", a.q2}, {"A2", stored(a.a2)}});
        return dml->ADOConnSys.scalar(QStringLiteral("Select Max(UserID) from LUsers")).toLongLong();
    }

    // A protected operator account: 身份证 110, answers "红色" and "Tom".
    static Account protectedAccount(const QString& name, const QString& password)
    {
        // `hashed` keeps its default of true, so addAccount stores the password and both answers
        // as hashes; a caller can clear it first to get plain values.
        Account a{name, password};
        a.autoFind = 1;
        a.certName = QStringLiteral("身份证");
        a.certNo = QStringLiteral("110");
        a.q1 = QStringLiteral("最喜欢的颜色？");
        a.a1 = QStringLiteral("红色");
        a.q2 = QStringLiteral("宠物的名字？");
        a.a2 = QStringLiteral("Tom");
        return a;
    }

    // The row whose UserName is exactly `name`; empty when none.
    QVariantMap row(const QString& name)
    {
        db::Query q(&dml->ADOConnSys);
        q.setSql(QStringLiteral("Select * from LUsers"));
        q.open();
        QVariantMap out;
        // When locate finds nothing the map stays empty, so a test can tell an absent account by
        // isEmpty(). The keys are the column names as the dataset gives them.
        if (q.locate(QStringLiteral("UserName"), name))
            for (const QString& f : q.fieldNames())
                out[f] = q.fieldByName(f).value();
        return out;
    }
    int count() { return dml->ADOConnSys.scalar(QStringLiteral("Select Count(*) from LUsers")).toInt(); }

    // Every stored password and answer is empty or hashed: nothing in the clear, whatever was typed.
    void expectNothingInClear()
    {
        db::Query q(&dml->ADOConnSys);
        q.setSql(QStringLiteral("Select UserName, PassWord, Answer1, Answer2 from LUsers"));
        q.open();
        for (q.first(); !q.eof(); q.next())
            for (const char* f : {"PassWord", "Answer1", "Answer2"}) {
                const QString v = q.fieldByName(QString::fromLatin1(f)).asString();
                // EXPECT instead of ASSERT, so one run reports each offending user and column, for
                // instance "name.Answer1", and not just the first.
                EXPECT_TRUE(v.isEmpty() || fw::isHashedSecret(v))
                    << q.fieldByName(QStringLiteral("UserName")).asString().toStdString() << "." << f;
            }
    }

    // True only for a hash that verifies against `typed`. A value stored in the clear fails even
    // if it equals what was typed, so a test using this also proves that hashing took place.
    static bool matches(const QVariant& stored, const QString& typed)
    {
        return fw::isHashedSecret(stored.toString()) && fw::verifySecret(stored.toString(), typed);
    }
};
