/* Converting a database discipline into a native one: every feature table of the database
   written as a dictionary file. */
#pragma once

/* Writes each feature table of the database dsnName (its File DSN found along dsnPath;
   null: the connected database) as "<table>.DICT" in targetFolder, which is made when
   missing; an existing one is written into only after the user agrees (box -112). A save
   that fails is asked about again (box -112); one the user gives up leaves the other
   tables written and the result QX_ERROR. QX_ERROR for a null name or target or a declined
   question; the failing status when the folder cannot be made, the table list cannot be
   read or a table cannot be loaded; else the last table's status. The database that was
   connected before is connected again afterwards. */
int disciplineConvert_fromDatabase(const wchar_t* dsnName, const wchar_t* dsnPath, const wchar_t* targetFolder);

/* The connection of the database layer kept across an operation that attaches another
   database: the next one ends by attaching the kept one again (nothing when none was
   connected or it is connected still). */
struct DisciplineConvertConnection
{
    wchar_t attach[256];       /* as the database layer keeps it (cut to 255) */
    wchar_t completed[1024];   /* the driver's completed connect string */
};
void disciplineConvert_keepConnection(DisciplineConvertConnection* kept);
void disciplineConvert_restoreConnection(const DisciplineConvertConnection* kept);
