/* Configuration files read the way the host reads them, to find where and how one
   variable is assigned; and listings of the defined variables whose names match a
   wildcard pattern. */
#pragma once
#include <cstdio>
#include "msConfiguration.h"
#include "qxTypes.h"

/* Finds the assignments of name in the files of a file pattern (one matching several
   files reads them last to first; null: "$(MSDIR)config\mslocal.cfg") and in what it
   includes when followIncludes is set. Lines are "%include spec", "%level n",
   "%lock NAME" and "NAME op value" with op one of = : + > <. An assignment is applied to
   the growing string value when the variable is not locked and the current level is at
   least the best level, which then becomes the current level. op (one character) and
   filePath (MAXFILELENGTH characters) may be null. Relative includes are taken from the
   including file's folder; a file already being read in the include chain is skipped.
   Callers set both levels to the level of the file they start from. 0 when an
   assignment was applied, else 32768. */
int qxConfig_findVariable(const TChar* name, TChar** value, TChar* op, TChar* filePath, int* currentLevel,
                          int* bestLevel, bool* locked, bool followIncludes, const TChar* fileSpec);

/* Writes one line per defined variable whose name matches the include pattern and not
   the exclude pattern (null or empty: none excluded) into a new file at path: optionally
   a running number from 0, the name, optionally the level name and the locked marker, and
   "= value". 0 once written; 32768 for a null path or include pattern, or when the file
   cannot be created. */
int qxConfig_outputSubset(const TChar* path, const TChar* includePattern, const TChar* excludePattern,
                          int wildcardLevel, bool numbered, bool showLevel, bool showLocked);

/* The host calls it back once per variable; lives on the caller's stack for one listing. */
class qxConfig_iterateClass : public IConfigVariableIteratorDelegate
{
public:
    qxConfig_iterateClass(const WChar* includePattern, const WChar* excludePattern, int wildcardLevel, bool numbered,
                          bool showLevel, bool showLocked, bool showValue, FILE* output);
    void EachConfigVariable(const MSWChar* name, const MSWChar* value, ConfigurationVariableLevel level,
                            bool locked) override;

    const WChar* includePattern;
    const WChar* excludePattern;   /* may be null or empty */
    int          wildcardLevel;    /* QXSTRING_WILDCARD_Level, for both patterns */
    bool         numbered;
    bool         showLevel;
    bool         showLocked;
    bool         showValue;
    FILE*        output;
    int          count;            /* number of the next line written */
};
