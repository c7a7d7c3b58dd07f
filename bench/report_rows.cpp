// Report rows of a generated model: an individual-error row for each of N unmatched
// elements and the design-file row of each model, written through the row writers into
// SQLite over ODBC with one transaction per model, against raw INSERTs of the same columns
// and values through the same driver in one transaction (statements built beforehand).
// Printed as rows per second and the ratio writer / raw, both measured in this run.
// Arguments: elements (20,000), models (10), rounds (3; the best of each is kept).
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>
#include "batchArgs.h"
#include "mainSettings.h"
#include "mdlModelRef.h"
#include "qxDB.h"
#include "qxDBWin.h"
#include "qxStringDynamic.h"
#include "qxSymbology.h"
#include "qxTChar.h"
#include "reportLog.h"
#include "reportTables.h"
#include "reportXml.h"

namespace fs = std::filesystem;

namespace
{

// Reads a steady clock, which never jumps when the system time is set, so the difference is a true
// elapsed time.
double seconds(std::chrono::steady_clock::time_point since)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// Ends the whole process on any status but QX_SUCCESS, so a refused INSERT can't pass as a fast
// row in the timings.
void run(const std::wstring& sql)
{
    int status = qxDB_processSQL(sql.c_str());
    if (status != QX_SUCCESS)
    {
        std::fprintf(stderr, "report_rows: statement refused (%d): %ls\n", status, sql.c_str());
        std::exit(1);
    }
}

// Called at the start of each round, so the writers meet empty tables and fresh documents every
// time. For each kind it derives the table name, drops the old table, opens the document and
// executes the CREATE text.
void createTables(const wchar_t* report)
{
    for (int kind : {REPORT_TABLE_AllErrors, REPORT_TABLE_Design})
    {
        wchar_t name[REPORT_TABLE_NAME_SIZE];
        report_getReportName(name, report, kind);
        const std::wstring quoted = L"\"" + std::wstring(name) + L"\"";
        // The status is ignored on purpose: in the first round there is no table to drop, and
        // run() would end the program over it.
        qxDB_processSQL((L"DROP TABLE " + quoted + L";").c_str());
        reportXml_initDomRefAndRootNode(kind, name, true);
        wchar_t* sql = nullptr;
        if (kind == REPORT_TABLE_AllErrors)
            report_createDetailedErrorTable(&sql, quoted.c_str());
        else
            report_createDesignTable(&sql, quoted.c_str());
        run(sql);
        qxStringDynamic_freeW(&sql);
    }
}

} // namespace

int main(int argc, char** argv)
{
    const long elements = argc > 1 ? std::atol(argv[1]) : 20000;
    const int models = argc > 2 ? std::atoi(argv[2]) : 10;
    const int rounds = argc > 3 ? std::atoi(argv[3]) : 3;
    if (elements < 1 || models < 1 || rounds < 1)
    {
        std::fprintf(stderr, "usage: report_rows [elements] [models] [rounds]\n");
        return 2;
    }
    // The clock's tick count in the name keeps this run's folder apart from one left by an earlier
    // run.
    const fs::path folder =
        fs::temp_directory_path() /
        ("qm_report_rows_" + std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()));
    fs::create_directories(folder);
    const std::wstring connect = L"DRIVER=SQLite3;Database=" + (folder / "rows.db").wstring() + L";";
    if (qxDBWin_attachDatabaseW(connect.c_str()) != 0)
    {
        std::fprintf(stderr, "report_rows: cannot attach %ls\n", connect.c_str());
        return 1;
    }

    // A reference to the global settings, cleared first so that only the options set below are on.
    // They also shape the raw side, whose statements are built from the columns the writers'
    // tables turn out to have.
    DICTIONARY_SETTINGS_REPORT& r = gSettings.dialog.report;
    r = DICTIONARY_SETTINGS_REPORT{};
    r.iType = 0;
    std::strcpy(r.cDatabaseNameA, "Bench");
    std::swprintf(gSettings.config.cReportDisciplinesDirW, 256, L"%ls", folder.wstring().c_str());
    fs::create_directories(folder / "Bench");
    DICTIONARY_SETTINGS_REPORT_DETAIL_ERROR& e = r.detail.error;
    e.iFeatureType = e.iElementType = e.iElementLevel = e.iLineColour = e.iLineStyle = e.iLineWeight = 1;
    e.iSymbologyDescription = e.iFullDescription = e.iXCoord = e.iYCoord = e.iFilePos = e.iElementID = 1;
    r.design.iNumElmsPassed = r.design.iNumElmsFailed = r.design.iRefScale = 1;

    DgnFileP file = nullptr;
    ModelId id = 0;
    DgnModelRefP model = nullptr;
    // The order matters: the file is needed to create the model, and its id to make the working
    // reference. The || stops at the first failure, so no step runs on a missing result.
    if (mdlDgnFileObj_create(&file, (folder / "plan.dgn").wstring().c_str(), false) != SUCCESS ||
        mdlDgnFileObj_createModel(&id, file, L"Plan", MODELTYPE_Normal, false, false) != SUCCESS ||
        mdlModelRef_createWorking(&model, file, id, false, false) != SUCCESS)
    {
        std::fprintf(stderr, "report_rows: cannot make the model\n");
        return 1;
    }

    /* the generated model's unmatched elements */
    std::vector<QXLIB_ELEMENTSYMBOLOGY> symbologies(static_cast<size_t>(elements));
    // Values cycle at different lengths so that rows differ. Element 300 gets level "Level 44",
    // colour 44, weight 12 and origin (300000, 150000).
    for (long i = 0; i < elements; ++i)
    {
        QXLIB_ELEMENTSYMBOLOGY& s = symbologies[static_cast<size_t>(i)];
        s.iElementType = 3;
        std::strcpy(s.cElementTypeNameA, "Line");
        std::snprintf(s.cLevelNameA, sizeof s.cLevelNameA, "Level %ld", i % 64);
        std::strcpy(s.cLineStyleA, "0");
        s.iColour = static_cast<UInt32>(i % 256);
        s.iWeight = static_cast<UInt32>(i % 16);
        s.origin.x = 1000.0 * i;
        s.origin.y = 500.0 * i;
    }

    const wchar_t* report = L"1";
    TChar reportT[8], designT[16];
    qxTChar_fromwcs(reportT, report, 7);
    qxTChar_fromwcs(designT, L"plan.dgn", 15);
    // Larger than any real time, so the first round always replaces it.
    double writerBest = 1e300, rawBest = 1e300;
    const long rows = elements + models;
    for (int round = 0; round < rounds; ++round)
    {
        createTables(report);
        std::vector<std::wstring> raw;
        raw.reserve(static_cast<size_t>(rows));
        const auto start = std::chrono::steady_clock::now();
        long written = 0;
        for (int m = 0; m < models; ++m)
        {
            reportLog_beginModelRows();
            // The end is computed from the whole count, so rounding never loses an element: 10
            // elements in 3 models end at 3, 6 and 10. With more models than elements some models
            // get no error rows, but still their design row.
            const long end = elements * (m + 1) / models;
            // written runs on across the models, which makes the ids passed here go from 1 to
            // elements without repeats in a round.
            for (; written < end; ++written)
                reportLog_unmatchedFeature(reportT, designT, &symbologies[static_cast<size_t>(written)], nullptr,
                                           static_cast<UInt32>(written + 1), static_cast<UInt64>(written + 1), model,
                                           nullptr, nullptr, 1, nullptr, nullptr, REPORT_TABLE_AllErrors);
            BATCH_PROCESS_Args args{};
            qxTChar_fromwcs(args.cReport, report, 63);
            std::swprintf(args.cDesignFile, 1024, L"plan.dgn, model %d", m);
            report_logDesignFile(&args, model, model, 1, nullptr, 0);
            reportLog_endModelRows();
        }
        writerBest = std::min(writerBest, seconds(start));

        /* the same rows as bare statements: the writer's own values, read back */
        UInt16 cursor = 0;
        MS_sqldaW row{};
        // These names must match what report_getReportName gives for report "1", since
        // createTables made the tables under those names.
        for (const wchar_t* table : {L"\"Report_All_1\"", L"\"Report_Dgn_1\""})
        {
            if (qxDB_openCursorWithID(&cursor, (std::wstring(L"SELECT * FROM ") + table + L";").c_str()) != 0)
                return 1;
            while (qxDB_fetchRowByID(&row, cursor) == QX_SUCCESS)
            {
                std::wstring columns, values;
                for (int i = 0; i < row.numColumns; ++i)
                {
                    columns += (i ? L", " : L"") + std::wstring(row.name[i]);
                    std::wstring value;
                    // A null value becomes an empty string, and each single quote is doubled so
                    // that it can't end the SQL literal: 3'6 is written as '3''6'.
                    for (const wchar_t* p = row.value[i] ? row.value[i] : L""; *p; ++p)
                        value += *p == L'\'' ? std::wstring(L"''") : std::wstring(1, *p);
                    values += (i ? L", '" : L"'") + value + L"'";
                }
                raw.push_back(std::wstring(L"INSERT INTO ") + table + L" (" + columns + L") VALUES (" + values + L");");
            }
            qxDB_closeCursorByID(cursor);
        }
        qxDB_freeSQLDADescriptor(&row);
        // The tables are emptied, not recreated, so the raw rows go into the same definitions.
        // This happens before the raw clock starts.
        run(L"DELETE FROM \"Report_All_1\";");
        run(L"DELETE FROM \"Report_Dgn_1\";");
        const auto rawStart = std::chrono::steady_clock::now();
        // Without an open transaction SQLite would commit every INSERT by itself, and the commits
        // would dominate the time.
        qxDB_beginTransaction();
        for (const std::wstring& sql : raw)
            run(sql);
        qxDB_commitTransaction();
        rawBest = std::min(rawBest, seconds(rawStart));
        // Releases the documents createTables opened, before the next round opens them again.
        for (int kind : {REPORT_TABLE_AllErrors, REPORT_TABLE_Design})
            reportXMl_destroyDomRefAndRootNode(kind);
    }
    // Both rates divide the same row count, so a ratio above 1 means the row writers were faster.
    const double writerRate = rows / writerBest, rawRate = rows / rawBest;
    std::printf("report_rows: %ld rows (%ld elements, %d models), best of %d\n", rows, elements, models, rounds);
    std::printf("  row writers : %10.0f rows/s\n", writerRate);
    std::printf("  raw INSERTs : %10.0f rows/s\n", rawRate);
    std::printf("  ratio       : %10.2f (writers / raw)\n", writerRate / rawRate);
    mdlModelRef_freeWorking(model);
    mdlDgnFileObj_free(&file);
    // Disconnected before the folder is removed, because rows.db lies in it and an open file may
    // refuse deletion.
    qxDBWin_disconnectDatabase();
    fs::remove_all(folder);
    return 0;
}
