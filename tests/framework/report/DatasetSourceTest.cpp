/*
 * Checks that a report source over an in-memory table finds cells by row number and field name in
 * any letter case, leaves the table's cursor alone and maps the table's field types to the
 * report's own.
 */
#include "platform/dataset/MemTable.h"
#include "platform/report/DatasetSource.h"

#include <QDate>
#include <gtest/gtest.h>

TEST(DatasetSource, ReadsRowsByNameWithoutMovingTheCursor)
{
    using T = db::FieldType;
    ds::MemTable t;
    t.addFieldDef("FID", T::AutoInc);
    t.addFieldDef("Small", T::SmallInt);
    t.addFieldDef("Big", T::LargeInt);
    t.addFieldDef("Money", T::Currency);
    t.addFieldDef("Born", T::Date);
    t.addFieldDef("Photo", T::Blob);
    t.addFieldDef("Memo", T::Memo);
    t.createDataset();
    // 1 << 40 does not fit into 32 bits, so a value narrowed to int on the way would fail below.
    t.appendRecord({QVariant(), 3, qint64(1) << 40, 12.5, QDate(2010, 5, 6), QByteArray("BM.."), QStringLiteral("备注")});
    t.appendRecord({QVariant(), 4, 7, 1.0, QVariant(), QVariant(), QVariant()});
    t.first();

    report::DatasetSource s(&t);
    EXPECT_EQ(s.rowCount(), 2);
    EXPECT_EQ(s.value(1, QStringLiteral("small")).toInt(), 4);
    EXPECT_EQ(s.value(0, QStringLiteral("BIG")).toLongLong(), qint64(1) << 40);
    EXPECT_EQ(s.value(0, QStringLiteral("Born")).toDate(), QDate(2010, 5, 6));
    EXPECT_FALSE(s.value(0, QStringLiteral("Photo")).isValid()); // blobs print nothing
    EXPECT_FALSE(s.value(0, QStringLiteral("Nothing")).isValid());
    // Rows count from 0, so row 2 of two is past the end and gives an invalid value.
    EXPECT_FALSE(s.value(2, QStringLiteral("Small")).isValid());
    // recNo counts from 1: the cursor still stands on the first row.
    EXPECT_EQ(t.recNo(), 1);

    using F = report::FieldType;
    const std::pair<const char*, F> types[] = {
        {"FID", F::AutoIncrement}, {"Small", F::Integer}, {"Big", F::Integer},
        {"Money", F::Currency},    {"Born", F::Date},     {"Photo", F::Unknown},
        {"Memo", F::String},       {"None", F::Unknown},
    };
    for (const auto& [name, type] : types)
        EXPECT_EQ(s.fieldType(QString::fromLatin1(name)), type) << name;

    t.close();
    // The source asks the table each time, so closing it leaves no stale count of 2.
    EXPECT_EQ(s.rowCount(), 0);
}
