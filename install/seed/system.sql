-- Seed rows of the system database. The built-in administrator is not here: its name and first password
-- come from setup.ini and are written, the password hashed, when the database is built.

-- The student states that the grade statistics count: the attending ones, "在校" and "借读".
INSERT INTO SysCfg (ConfigName, ConfigValue) VALUES ('TotalStudentState', ',101,103,');
