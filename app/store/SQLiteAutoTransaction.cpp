#include "app/store/SQLiteAutoTransaction.h"

#include "app/store/SQLiteDB.h"

#include <algorithm>

namespace kw {

SQLiteAutoTransaction::SQLiteAutoTransaction(SQLiteDB* db) : db_(db) {
    Begin();
}

SQLiteAutoTransaction::~SQLiteAutoTransaction() {
    Rollback();
}

bool SQLiteAutoTransaction::Begin() {
    if (!db_ || begun_ || !db_->IsOpen()) {
        return false;
    }
    const bool inside = db_->openTransactions_ > 0;
    // After some errors (a full disk, an I/O error) SQLite ends the transaction by itself. Writes
    // begun inside it afterwards would stand on their own instead of belonging to it.
    if (inside && db_->InAutocommit()) {
        return false;
    }
    nested_ = inside || !db_->InAutocommit();
    begun_ = db_->Exec(nested_ ? "SAVEPOINT kw_nested;" : "BEGIN IMMEDIATE;") == 0;
    db_->openTransactions_ += begun_ ? 1 : 0;
    return begun_;
}

bool SQLiteAutoTransaction::Commit() {
    if (!db_ || !begun_) {
        return false;
    }
    if (db_->Exec(nested_ ? "RELEASE kw_nested;" : "COMMIT;") != 0) {
        Rollback();
        return false;
    }
    begun_ = false;
    Ended();
    return true;
}

void SQLiteAutoTransaction::Ended() {
    // The connection forgets its transactions when it is closed.
    db_->openTransactions_ = std::max(0, db_->openTransactions_ - 1);
}

bool SQLiteAutoTransaction::Rollback() {
    if (!db_ || !begun_) {
        return false;
    }
    begun_ = false;
    Ended();
    if (nested_) {
        // Rolling back to a savepoint leaves it on the stack; release it as well.
        const bool undone = db_->Exec("ROLLBACK TO kw_nested;") == 0;
        return db_->Exec("RELEASE kw_nested;") == 0 && undone;
    }
    // SQLite may have rolled back already (after an I/O error or a full disk); then there is
    // nothing left to end.
    if (db_->InAutocommit()) {
        return true;
    }
    return db_->Exec("ROLLBACK;") == 0;
}

} // namespace kw
