-- The school database (Datas/HVShared.mdb): every table and view that ships ready-made.
-- Jet SQL, one statement per entry, each ended by a semicolon at the end of its line.
-- Not here, because start-up creates them when missing: ZSign, ZSignTable, XSign_Up, XHealth, VHealth,
-- VSign_Up; grade tables are made per exam.
-- Text widths count characters. Flags that the programs test with "<> 1" are integers defaulting to 0.

-- The tree of units, grades and classes. CodeKind: -1 school, 0 grouping node, 1 class, 2 graduated class.
-- ExamQuotiety ships too, so the grade program's start-up finds it and alters nothing.
CREATE TABLE XClassStru (ID IDENTITY(1,1) PRIMARY KEY, UnitCode Text(30) NOT NULL, UnitCode_c Text(50), ParentCode Text(30), CodeLevel Int, CodeKind Int NOT NULL DEFAULT 0, ClassStartDate DateTime, LengthOfSchooling Int, OverDate DateTime, LayQuotiety Float DEFAULT 1, ExamQuotiety Float DEFAULT 1);
CREATE INDEX UnitCode ON XClassStru (UnitCode);
CREATE INDEX ParentCode ON XClassStru (ParentCode);

-- Student-number rules, one row per rule of a node, applied in ValueIndex order.
CREATE TABLE XStudentNoRole (ID IDENTITY(1,1) PRIMARY KEY, UnitID Int NOT NULL, ValueIndex Int, RoleName Text(30), RoleKind Int NOT NULL DEFAULT 0, RoleLen Int, RoleValue Text(20));
CREATE INDEX UnitID ON XStudentNoRole (UnitID);

-- The state that each system action sets (StateID: XCodeData.ID of a "学生状态" code).
CREATE TABLE XStateSet (ID IDENTITY(1,1) PRIMARY KEY, NameEn Text(10) NOT NULL, NameCh Text(20), StateID Int DEFAULT -1);

-- Code lists: one marker row "#Keep Kind#" per code type (CodeKind 1 for a type users made, 0 built in).
CREATE TABLE XCodeData (ID IDENTITY(1,1) PRIMARY KEY, CodeTypeName Text(20) NOT NULL, CodeValue Text(60) NOT NULL, CodeKind Int);
CREATE INDEX CodeTypeName ON XCodeData (CodeTypeName);

-- The data dictionary: per described table, the columns that grids, imports, queries and statistics offer.
CREATE TABLE XDataDict (ID IDENTITY(1,1) PRIMARY KEY, TableName Text(30) NOT NULL, TableName_c Text(30), FieldName Text(30) NOT NULL, FieldName_c Text(30), FieldDataType Text(10), FieldDataCode Int NOT NULL DEFAULT 0, FieldColWidth Int NOT NULL DEFAULT -1, FieldIndex Int NOT NULL DEFAULT 0, FieldVisibled Int NOT NULL DEFAULT 1, SystemField Int NOT NULL DEFAULT 0, CanIndex Int NOT NULL DEFAULT 0);
CREATE INDEX TableName ON XDataDict (TableName);

-- Admitted students not yet registered; ClassID -1 with StudentNo "未分配" marks a student without a class.
CREATE TABLE XToSchool (ID IDENTITY(1,1) PRIMARY KEY, ClassID Int DEFAULT -1, StudentNo Text(20) DEFAULT '未分配', Name Text(20), Sex Text(4), BornDate DateTime, Folk Text(20), NativePlace Text(50), PoliticsInfo Text(20), HouseHolderName Text(20), HomeAddress Text(100), Tel Text(30), Postalcode Text(10), Score Float);
CREATE INDEX ClassID ON XToSchool (ClassID);
CREATE INDEX StudentNo ON XToSchool (StudentNo);

-- Current students. StudentKind: 0 enrolled from the start, 1 joined later, 2 not attending, 3 lent out.
CREATE TABLE XStudents (ID IDENTITY(1,1) PRIMARY KEY, ClassID Int, StudentNo Text(20), Name Text(20), Sex Text(4), BornDate DateTime, NativePlace Text(50), Folk Text(20), CityOrCountry Text(20), InSchoolDate DateTime, PoliticsInfo Text(20), InteamDate DateTime, IsMemberDate DateTime, HomeAddress Text(100), Postalcode Text(10), HouseholderName Text(20), Tel Text(30), Photo Image, State Int, StudentKind Int NOT NULL DEFAULT 0, NoteText Text(200));
CREATE INDEX ClassID ON XStudents (ClassID);
CREATE INDEX StudentNo ON XStudents (StudentNo);
CREATE INDEX State ON XStudents (State);

-- Graduates: every column of XStudents with the values at graduation, and the day of graduation. ID is the
-- student's former XStudents.ID, so it is no key here.
CREATE TABLE XOverStudents (ID Int, ClassID Int, StudentNo Text(20), Name Text(20), Sex Text(4), BornDate DateTime, NativePlace Text(50), Folk Text(20), CityOrCountry Text(20), InSchoolDate DateTime, PoliticsInfo Text(20), InteamDate DateTime, IsMemberDate DateTime, HomeAddress Text(100), Postalcode Text(10), HouseholderName Text(20), Tel Text(30), Photo Image, State Int, StudentKind Int NOT NULL DEFAULT 0, NoteText Text(200), OverDate DateTime);
CREATE INDEX ID ON XOverStudents (ID);
CREATE INDEX ClassID ON XOverStudents (ClassID);

-- The status-change journal. ChangeKind: 1 leaving (enrolled from the start), 2 other leaving, 0 arriving.
CREATE TABLE XUnconvty (ID IDENTITY(1,1) PRIMARY KEY, ClassID Int, StudentNo Text(20), Name Text(20), SrcClass Text(100), DstClass Text(100), UnconvKind Text(20), UnconvDate DateTime, ChangeKind Int NOT NULL DEFAULT 0, Note Text(200));
CREATE INDEX ClassID ON XUnconvty (ClassID);
CREATE INDEX StudentNo ON XUnconvty (StudentNo);

-- Detail tables of the status changes, one row per student and change.
CREATE TABLE XOutClassJ (ID IDENTITY(1,1) PRIMARY KEY, ClassID Int, StudentNo Text(20), Name Text(20), SrcClass Text(100), OutDate DateTime, [To] Text(100), IsReSchool Int NOT NULL DEFAULT 0, Note Text(200));
CREATE INDEX ClassID ON XOutClassJ (ClassID);
CREATE TABLE XOutClassZ (ID IDENTITY(1,1) PRIMARY KEY, ClassID Int, StudentNo Text(20), Name Text(20), SrcClass Text(100), OutDate DateTime, [To] Text(100), Note Text(200));
CREATE INDEX ClassID ON XOutClassZ (ClassID);
CREATE TABLE XInClassJ (ID IDENTITY(1,1) PRIMARY KEY, ClassID Int, StudentNo Text(20), Name Text(20), InDate DateTime, [From] Text(100), ToClass Text(100), Note Text(200));
CREATE INDEX ClassID ON XInClassJ (ClassID);
CREATE TABLE XInClassZ (ID IDENTITY(1,1) PRIMARY KEY, ClassID Int, StudentNo Text(20), Name Text(20), InDate DateTime, [From] Text(100), ToClass Text(100), Note Text(200));
CREATE INDEX ClassID ON XInClassZ (ClassID);
CREATE TABLE XStopClass (ID IDENTITY(1,1) PRIMARY KEY, ClassID Int, StudentNo Text(20), Name Text(20), SrcClass Text(100), StopDate DateTime, BeginDate DateTime, EndDate DateTime, IsResume Int NOT NULL DEFAULT 0, Note Text(200));
CREATE INDEX ClassID ON XStopClass (ClassID);
CREATE TABLE XResumeClass (ID IDENTITY(1,1) PRIMARY KEY, ClassID Int, StudentNo Text(20), Name Text(20), ResumeDate DateTime, ToClass Text(100), Note Text(200));
CREATE INDEX ClassID ON XResumeClass (ClassID);
CREATE TABLE XLeaveSchool (ID IDENTITY(1,1) PRIMARY KEY, ClassID Int, StudentNo Text(20), Name Text(20), SrcClass Text(100), LeaveDate DateTime, LeaveCause Text(100), HomeAddr Text(100), Note Text(200));
CREATE INDEX ClassID ON XLeaveSchool (ClassID);
CREATE TABLE XDied (ID IDENTITY(1,1) PRIMARY KEY, ClassID Int, StudentNo Text(20), Name Text(20), SrcClass Text(100), DieDate DateTime, HomeAddr Text(100), HomeTel Text(30), Note Text(200));
CREATE INDEX ClassID ON XDied (ClassID);
CREATE TABLE XLost (ID IDENTITY(1,1) PRIMARY KEY, ClassID Int, StudentNo Text(20), Name Text(20), SrcClass Text(100), LostDate DateTime, HomeAddr Text(100), HomeTel Text(30), IsUnLost Int NOT NULL DEFAULT 0, Note Text(200));
CREATE INDEX ClassID ON XLost (ClassID);
CREATE TABLE XUnLost (ID IDENTITY(1,1) PRIMARY KEY, ClassID Int, StudentNo Text(20), Name Text(20), UnLostDate DateTime, ToClass Text(100), Note Text(200));
CREATE INDEX ClassID ON XUnLost (ClassID);
CREATE TABLE XDegrade (ID IDENTITY(1,1) PRIMARY KEY, ClassID Int, StudentNo Text(20), Name Text(20), SrcClass Text(100), ChgDate DateTime, DstClass Text(100), Note Text(200));
CREATE INDEX ClassID ON XDegrade (ClassID);
CREATE TABLE XSkipGrade (ID IDENTITY(1,1) PRIMARY KEY, ClassID Int, StudentNo Text(20), Name Text(20), SrcClass Text(100), ChgDate DateTime, DstClass Text(100), Note Text(200));
CREATE INDEX ClassID ON XSkipGrade (ClassID);
CREATE TABLE XChgClass (ID IDENTITY(1,1) PRIMARY KEY, ClassID Int, StudentNo Text(20), Name Text(20), SrcClass Text(100), ChgDate DateTime, DstClass Text(100), Note Text(200));
CREATE INDEX ClassID ON XChgClass (ClassID);

-- Rewards and punishments, one row per student and record.
CREATE TABLE XHortation (ID IDENTITY(1,1) PRIMARY KEY, ClassID Int, StudentNo Text(20), Name Text(20), Kind Text(50), ByUnit Text(100), HortationDate DateTime, Note Text(200));
CREATE INDEX ClassID ON XHortation (ClassID);
CREATE TABLE XPunish (ID IDENTITY(1,1) PRIMARY KEY, ClassID Int, StudentNo Text(20), Name Text(20), Kind Text(50), ByUnit Text(100), PunishDate DateTime, Note Text(200));
CREATE INDEX ClassID ON XPunish (ClassID);

-- Record-card tables; StudentID is the XStudents.ID of the card's student.
CREATE TABLE XResume (ID IDENTITY(1,1) PRIMARY KEY, StudentID Int NOT NULL DEFAULT 0, DateFromTo Text(50), InSchool Text(100));
CREATE INDEX StudentID ON XResume (StudentID);
CREATE TABLE XFamilial (ID IDENTITY(1,1) PRIMARY KEY, StudentID Int NOT NULL DEFAULT 0, Relation Text(20), Name Text(20), Age Int, PoliticsInfo Text(20), JobInfot Text(200), Tel Text(30));
CREATE INDEX StudentID ON XFamilial (StudentID);
CREATE TABLE XRemark (ID IDENTITY(1,1) PRIMARY KEY, StudentID Int NOT NULL DEFAULT 0, AcademicYear Text(20), Term Text(20), Remark Text(255), RPAndDate Text(200), CaseWork Text(100), BanZhuRen Text(20));
CREATE INDEX StudentID ON XRemark (StudentID);
CREATE TABLE XKaoQing (ID IDENTITY(1,1) PRIMARY KEY, StudentID Int NOT NULL DEFAULT 0, GradeClass Text(50), AcademicYear Text(20), Term Text(20), RrivateAffairLeave Float, SickLeave Float, CutSchool Int, BeLateFor Int, LeaveEarly Int);
CREATE INDEX StudentID ON XKaoQing (StudentID);

-- The card tables with their student's name, number and class; a row whose student is gone is not shown.
CREATE VIEW VResume AS SELECT XStudents.ClassID, XStudents.Name AS StuName, XStudents.StudentNo, XResume.ID, XResume.StudentID, XResume.DateFromTo, XResume.InSchool FROM XResume INNER JOIN XStudents ON XResume.StudentID = XStudents.ID;
CREATE VIEW VFamilial AS SELECT XStudents.ClassID, XStudents.Name AS StuName, XStudents.StudentNo, XFamilial.ID, XFamilial.StudentID, XFamilial.Relation, XFamilial.Name, XFamilial.Age, XFamilial.PoliticsInfo, XFamilial.JobInfot, XFamilial.Tel FROM XFamilial INNER JOIN XStudents ON XFamilial.StudentID = XStudents.ID;
CREATE VIEW VRemark AS SELECT XStudents.ClassID, XStudents.Name AS StuName, XStudents.StudentNo, XRemark.ID, XRemark.StudentID, XRemark.AcademicYear, XRemark.Term, XRemark.Remark, XRemark.RPAndDate, XRemark.CaseWork, XRemark.BanZhuRen FROM XRemark INNER JOIN XStudents ON XRemark.StudentID = XStudents.ID;
CREATE VIEW VKaoQing AS SELECT XStudents.ClassID, XStudents.Name AS StuName, XStudents.StudentNo, XKaoQing.ID, XKaoQing.StudentID, XKaoQing.GradeClass, XKaoQing.AcademicYear, XKaoQing.Term, XKaoQing.RrivateAffairLeave, XKaoQing.SickLeave, XKaoQing.CutSchool, XKaoQing.BeLateFor, XKaoQing.LeaveEarly FROM XKaoQing INNER JOIN XStudents ON XKaoQing.StudentID = XStudents.ID;

-- One row per student of the school, whatever the kind, with the name of the state the student holds: a
-- suspended, dropped-out or lent-out student counts in that state.
CREATE VIEW VStateTotal AS SELECT S.ID, S.ClassID, C.CodeValue FROM XStudents AS S INNER JOIN XCodeData AS C ON S.State = C.ID;

-- Exams; GradeTableName is "CGradeScore" followed by the exam's ID.
CREATE TABLE CExam (ID IDENTITY(1,1) PRIMARY KEY, ExamName Text(100), AcademicYear Text(20), Term Text(20), ExamKind Text(20), ExamOvered Bit DEFAULT 0, GradeTableName Text(30));

-- Subjects of each exam; ExamID -1 is the subject template. ID and ExamID stay the first two columns: a new
-- exam copies the template's other columns by position.
CREATE TABLE CSubjects (ID IDENTITY(1,1) PRIMARY KEY, ExamID Int NOT NULL DEFAULT -1, SubjectIndex Int NOT NULL DEFAULT 0, SubjectName Text(20), SubjectName_c Text(30), SubjectKind Int NOT NULL DEFAULT 0, SubjectDataType Text(10), DecimalDigits Int DEFAULT 1, MaxValue Int, ExcellencePoint Int, GoodPoint Int, MiddlingPoint Int, PassPoint Int, FailPoint Int, MinValue Int, InputKind Int NOT NULL DEFAULT 0, CalculateExpr_c Memo, CalculateWhere_c Memo, CalculateExpr Memo, CalculateWhere Memo);
CREATE INDEX ExamID ON CSubjects (ExamID);

-- Teachers of an exam: one row per class and subject, SubjectID -1 for the head teacher.
CREATE TABLE CTeachers (ID IDENTITY(1,1) PRIMARY KEY, ExamID Int, ClassID Int, SubjectID Int, TeacherName Text(20), TeacherCode Text(30));
CREATE INDEX ExamID ON CTeachers (ExamID);
CREATE INDEX ClassID ON CTeachers (ClassID);

-- The teachers offered for exams; CID is the top school's code followed by the row's ID.
CREATE TABLE CTeacherCode (ID IDENTITY(1,1) PRIMARY KEY, TeacherName Text(20), CID Text(30));
