// The thin layer over SQLite: soft failures without a connection, opening rules, transactions.

#include "tests/store/StoreTestHelpers.h"

#include "app/store/SQLiteAutoTransaction.h"
#include "app/store/SQLiteStatement.h"

namespace kw::test {
namespace {

// Without a connection or a prepared statement, every call reports misuse or a neutral value and
// nothing crashes. Close succeeds because there is nothing to close, LastInsertRowId gives -1, and
// an unprepared statement counts as done. Column reads give 0, null or an empty wide string.
TEST(SQLiteWrapper, EverythingFailsSoftlyWithoutAConnection) {
    SQLiteDB db;
    SQLiteStatement statement;
    EXPECT_FALSE(db.IsOpen());
    EXPECT_TRUE(db.Close());
    EXPECT_EQ(db.Prepare(statement, "SELECT 1"), SQLiteDB::kMisuse);
    EXPECT_EQ(db.Exec("SELECT 1"), SQLiteDB::kMisuse);
    EXPECT_EQ(db.LastInsertRowId(), -1);
    EXPECT_FALSE(statement.IsPrepared());
    EXPECT_TRUE(statement.IsDone());
    EXPECT_EQ(statement.BindInt(1, 5), SQLiteStatement::kMisuse);
    EXPECT_EQ(statement.BindText(1, std::wstring_view(L"x")), SQLiteStatement::kMisuse);
    EXPECT_EQ(statement.Step(), SQLiteStatement::kMisuse);
    EXPECT_EQ(statement.ColumnInt(0), 0);
    EXPECT_EQ(statement.ColumnText(0), nullptr);
    EXPECT_EQ(statement.ColumnWide(0), L"");
    // An auto-transaction on a closed database, or on no database at all, never begins, so Commit
    // and Begin report false.
    SQLiteAutoTransaction transaction(&db);
    EXPECT_FALSE(transaction.IsBegun());
    EXPECT_FALSE(transaction.Commit());
    SQLiteAutoTransaction none(nullptr);
    EXPECT_FALSE(none.Begin());
}

TEST(SQLiteWrapper, OpenRefusesWhatItCannotHonour) {
    TempDir dir;
    SQLiteDB db;
    // A null path is refused even with the create flag.
    EXPECT_FALSE(db.Open(nullptr, "", SQLiteDB::kOpenOrCreate));
    // The existing-file flags never create one.
    EXPECT_FALSE(db.Open((dir / "absent.db").c_str(), "", SQLiteDB::kOpenExisting));
    EXPECT_FALSE(std::filesystem::exists(dir / "absent.db"));
    // SupportsKey tells whether this SQLite build has a codec. Only with one may a non-empty key
    // be accepted.
    if (!SQLiteDB::SupportsKey()) {
        // Without a codec a key would be silently ignored and the data written in plain text.
        EXPECT_FALSE(db.Open((dir / "keyed.db").c_str(), "secret", SQLiteDB::kOpenOrCreate));
        EXPECT_FALSE(db.IsOpen());
    }
    EXPECT_TRUE(db.Open((dir / "plain.db").c_str(), "", SQLiteDB::kOpenOrCreate));
    // Opening again closes the first connection.
    EXPECT_TRUE(db.Open((dir / "other.db").c_str(), "", SQLiteDB::kOpenOrCreate));
    EXPECT_EQ(QueryRows(db, "PRAGMA database_list").at(0), "0|main|" + (dir / "other.db").string());
}

// Close refuses while a prepared statement is still alive, even one stepped to kDone, and the
// connection stays usable. Once the statement is finalized, Close succeeds.
TEST(SQLiteWrapper, CloseKeepsAConnectionThatStillHasStatements) {
    TempDir dir;
    SQLiteDB db;
    ASSERT_TRUE(db.Open((dir / "x.db").c_str(), "", SQLiteDB::kOpenOrCreate));
    SQLiteStatement statement;
    ASSERT_EQ(db.Prepare(statement, "SELECT 1"), 0);
    EXPECT_FALSE(statement.IsDone());
    EXPECT_EQ(statement.Step(), SQLiteStatement::kRow);
    EXPECT_EQ(statement.Step(), SQLiteStatement::kDone);
    EXPECT_TRUE(statement.IsDone());
    EXPECT_FALSE(db.Close());
    EXPECT_TRUE(db.IsOpen());
    statement.Finalize();
    EXPECT_TRUE(db.Close());
    EXPECT_FALSE(db.IsOpen());
}

// Each test gets a fresh database with a one-column table t. Values lists v in insertion order
// with a comma after each, so "1,4," means only rows 1 and 4 remain.
class TransactionTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(db.Open((dir / "t.db").c_str(), "", SQLiteDB::kOpenOrCreate));
        ASSERT_EQ(db.Exec("CREATE TABLE t(v INTEGER)"), 0);
    }
    std::string Values() {
        std::string all;
        for (const std::string& row : QueryRows(db, "SELECT v FROM t ORDER BY rowid")) {
            all += row + ",";
        }
        return all;
    }

    TempDir dir;
    SQLiteDB db;
};

// Block 1 commits 1. Block 2 is destroyed without Commit, which rolls back 2. Block 3 rolls back
// 3, then begins again on the same object and commits 4. The result is "1,4,", and the connection
// is back in autocommit.
TEST_F(TransactionTest, WritesAreKeptOnlyWhenCommitted) {
    {
        SQLiteAutoTransaction transaction(&db);
        ASSERT_TRUE(transaction.IsBegun());
        // Begin fails on a transaction that has already begun; it does not nest.
        EXPECT_FALSE(transaction.Begin()) << "already begun";
        db.Exec("INSERT INTO t VALUES (1)");
        EXPECT_TRUE(transaction.Commit());
        EXPECT_FALSE(transaction.Commit()) << "nothing left to commit";
    }
    {
        SQLiteAutoTransaction transaction(&db);
        db.Exec("INSERT INTO t VALUES (2)");
        // Left without Commit: rolled back.
    }
    {
        SQLiteAutoTransaction transaction(&db);
        db.Exec("INSERT INTO t VALUES (3)");
        EXPECT_TRUE(transaction.Rollback());
        EXPECT_TRUE(transaction.Begin());
        db.Exec("INSERT INTO t VALUES (4)");
        EXPECT_TRUE(transaction.Commit());
    }
    EXPECT_EQ(Values(), "1,4,");
    EXPECT_TRUE(db.InAutocommit());
}

// An auto-transaction made while another is open nests inside it. The first inner one is dropped
// without Commit, so 2 is undone. The second commits 3 into the outer one, and the outer one
// commits 1 and 3. In the second block, 4 is committed only into an outer transaction that is
// itself dropped, so the result is "1,3,".
TEST_F(TransactionTest, InnerTransactionIsASavepointOfTheOuterOne) {
    {
        SQLiteAutoTransaction outer(&db);
        db.Exec("INSERT INTO t VALUES (1)");
        {
            SQLiteAutoTransaction inner(&db);
            ASSERT_TRUE(inner.IsBegun());
            db.Exec("INSERT INTO t VALUES (2)");
        }
        {
            SQLiteAutoTransaction inner(&db);
            db.Exec("INSERT INTO t VALUES (3)");
            EXPECT_TRUE(inner.Commit());
        }
        EXPECT_FALSE(db.InAutocommit()) << "the outer transaction is still open";
        EXPECT_TRUE(outer.Commit());
    }
    {
        SQLiteAutoTransaction outer(&db);
        SQLiteAutoTransaction inner(&db);
        db.Exec("INSERT INTO t VALUES (4)");
        EXPECT_TRUE(inner.Commit());
        // The outer one is not committed: the inner one's writes go with it.
    }
    EXPECT_EQ(Values(), "1,3,");
    EXPECT_TRUE(db.InAutocommit());
}

// A raw ROLLBACK ends the outer transaction the way SQLite does after such errors. An inner
// auto-transaction made after that must not begin, since it would open a new top-level transaction
// whose writes would be stored on their own. Both Commits fail, and nothing of 1 remains.
TEST_F(TransactionTest, NothingBeginsInsideATransactionSQLiteHasEnded) {
    {
        SQLiteAutoTransaction outer(&db);
        db.Exec("INSERT INTO t VALUES (1)");
        // What SQLite does by itself after a full disk or an I/O error.
        ASSERT_EQ(db.Exec("ROLLBACK"), 0);
        SQLiteAutoTransaction inner(&db);
        EXPECT_FALSE(inner.IsBegun()) << "its writes would be stored on their own";
        EXPECT_FALSE(inner.Commit());
        EXPECT_FALSE(outer.Commit());
    }
    EXPECT_EQ(Values(), "");
    // The connection's count of open transactions is right again: a new one begins as usual.
    SQLiteAutoTransaction next(&db);
    ASSERT_TRUE(next.IsBegun());
    db.Exec("INSERT INTO t VALUES (2)");
    EXPECT_TRUE(next.Commit());
    EXPECT_EQ(Values(), "2,");
}

} // namespace
} // namespace kw::test
