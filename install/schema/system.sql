-- The system database (System/HVSystem.mdb): accounts and the grade program's settings.
-- Jet SQL, one statement per entry, each ended by a semicolon at the end of its line.

-- Accounts of both programs. PassWord, Answer1 and Answer2 hold only the hashed form (method, salt and hash
-- in one text). Flags are integers so that "<> 1" and "= 1" tests read as the programs expect; a
-- self-registered account takes the defaults: disabled, off-line, not built in.
CREATE TABLE LUsers (UserID IDENTITY(1,1) PRIMARY KEY, UserName Text(20) NOT NULL, PassWord Text(255), SuperUser Int NOT NULL DEFAULT 0, SysUser Int NOT NULL DEFAULT 0, CanLogin Int NOT NULL DEFAULT 0, OnLine Int NOT NULL DEFAULT 0, AutoFindPassWord Int NOT NULL DEFAULT 0, CertificateName Text(20), CertificateNo Text(30), Question1 Text(100), Answer1 Text(255), Question2 Text(100), Answer2 Text(255));

-- Settings of the grade program, one row per name.
CREATE TABLE SysCfg (ID IDENTITY(1,1) PRIMARY KEY, ConfigName Text(50) NOT NULL, ConfigValue Text(255));
CREATE INDEX ConfigName ON SysCfg (ConfigName);
