#pragma once

namespace db { class Command; class Connection; }

// Creates the run-time tables and views that the school database lacks (registration books, the
// sign-up register, health cards and their views), each with its indexes. The grade program's
// variant also adds XClassStru.ExamQuotiety when missing. Errors are not caught: the first refused
// statement ends the step and what was made stays. Answers how many statements ran.
int EnsureRuntimeTables(db::Command* command, db::Connection* connection, bool gradeVariant = false);
