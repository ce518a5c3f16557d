-- Layout of the results database (VelmoraDB.mdb) and of its template
-- (tmpVelmoraDB.mdb). This file is the only place where the layout is written:
-- the build lays out the template from it and the program creates a fresh
-- results database from it.
--
-- Stored records are carried into a newer layout by column position, so a
-- later layout keeps every column below at its position and adds new columns
-- after the last one.
--
-- RESTABLE_DATETIME holds the local date and time as text of the form
-- "yyyy-MM-dd HH:mm:ss.zzz", which the engine orders in time order and its
-- date functions read.
CREATE TABLE RESTABLE (
    ID INTEGER PRIMARY KEY AUTOINCREMENT,
    RESTABLE_DATE TEXT,
    RESTABLE_JUDGE TEXT,
    RESTABLE_MEMBER TEXT,
    RESTABLE_BALL TEXT,
    RESTABLE_DATETIME DATETIME,
    RESTABLE_JUDGENAME TEXT,
    RESTABLE_GROUP TEXT
);
