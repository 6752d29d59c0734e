#pragma once
#include <QString>

namespace db { class Connection; }

// The next student number of a class, composed from the class's number rules (XStudentNoRole):
// fixed parts from the school code, the class's dates, the sex or a literal, then a running
// sequence shared by both sexes that continues the highest number given under the class's prefix
// in XToSchool and XStudents. "-1" when the class has no rules. Writes nothing; the caller stores
// the number before it asks for the next one.
//
// The school code is that of the class's own school (the top unit whose code begins the class's
// code), so a database holding several schools numbers each with its own code. The running
// maximum is the numeric maximum of the sequence part, so a sequence that outgrew its width never
// gives a number twice. Raises db::Error when a stored number under the prefix does not end in
// digits, or when the rules lack the sequence rule "顺序号".
QString GenerateStudentNo(db::Connection* connection, int classId, const QString& sex);
