/* The catalogue of downloadable disciplines: "available.xml" as the download fetched it,
   the manifests ("manifest.xml") of the disciplines installed in the disciplines folder,
   and the rows worth offering in the Update Disciplines dialog. The reading functions are
   members of DisciplineUpdateManager (disciplinesUpdate.h); all run on the host's thread
   and show nothing: unreadable files and elements are skipped.

   DisciplineUpdateManager::readAvailable(file): replaces `available` with the file's
   `Discipline` elements that have a Name, a Version and a URL (several versions of one
   name keep their file order); false when the file does not load or has no ECSchema.
   readInstalled(): the sub-folders of gSettings.config.cDisciplinesDirW whose manifest
   has a safe Name, a Version and FeatureTables, in folder order; modified when a listed
   table is missing, unnamed or its CRC differs; crc the sum of the tables' CRCs.
   buildUpdateRows(): the available versions not installed, of another version, modified
   on the client, or (same version, a server CRC other than 0) of another CRC sum.
   chosenPackages(): the available packages matching `chosen`, in choice order.
   readTableFileCrc(file): the CRC attribute of //ECSchema/CRCchecksum, empty when none. */
#pragma once
#include <string>
#include "disciplinesUpdate.h"

struct DisciplineUpdateRow : DisciplinePackage
{
    std::wstring installedVersion;         /* empty when not installed */
    bool         clientModified = false;
    bool         serverModified = false;
};

/* the file of every installed discipline's folder */
#define DISCIPLINECATALOGUE_MANIFEST L"manifest.xml"

/* The Name of the manifest in a discipline's folder (a separator at its end or not), empty
   when it has none or the manifest does not load. */
std::wstring disciplineCatalogue_manifestName(const std::wstring& disciplineFolder);

/* A CRC text as the catalogue reads it: a signed 64-bit decimal number after optional
   blanks and sign, the rest ignored; 0 for a text without a leading number. */
long long disciplineCatalogue_readNumber(const std::wstring& text);
