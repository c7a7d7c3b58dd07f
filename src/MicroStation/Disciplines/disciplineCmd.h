/* The disciplines command family: the key-ins that open and drive the discipline manager,
   create, delete, rename and convert disciplines, import disciplines of earlier versions
   and edit or explore a discipline's configuration and File DSN. Each takes the rest of the
   key-in (only the manage key-in reads it). */
#pragma once
#include "qxTypes.h"

/* command numbers the family queues or sends */
#define DISCIPLINECMD_Manage      0x0315010000000000ULL
#define DISCIPLINECMD_Edit        0x03150A0000000000ULL
#define DISCIPLINECMD_Connect     0x0314010000000000ULL
#define DISCIPLINECMD_Disconnect  0x0314020000000000ULL
#define DISCIPLINECMD_RunProgram  0x0306000000000000ULL
#define DISCIPLINECMD_OpenFolder  0x030F070000000000ULL
#define DISCIPLINECMD_Admin       0x0321000000000000ULL

void cmd_quillmarsh_disciplines_manage(const MSWChar* unparsed);
void cmd_quillmarsh_disciplines_new(const MSWChar* unparsed);
void cmd_quillmarsh_disciplines_delete(const MSWChar* unparsed);
void cmd_quillmarsh_disciplines_rename(const MSWChar* unparsed);
void cmd_quillmarsh_disciplines_save(const MSWChar* unparsed);
void cmd_quillmarsh_disciplines_close(const MSWChar* unparsed);
void cmd_quillmarsh_disciplines_edit(const MSWChar* unparsed);
void cmd_quillmarsh_disciplines_edit_cfgfile(const MSWChar* unparsed);
void cmd_quillmarsh_disciplines_edit_explore(const MSWChar* unparsed);
void cmd_quillmarsh_disciplines_edit_exploredsn(const MSWChar* unparsed);
void cmd_quillmarsh_disciplines_import_folder(const MSWChar* unparsed);
void cmd_quillmarsh_disciplines_import_filedsn(const MSWChar* unparsed);
void cmd_quillmarsh_disciplines_import_access(const MSWChar* unparsed);
void cmd_quillmarsh_profile_editdisciplineconfig(const MSWChar* unparsed);

/* Copies the discipline folder chosen (a folder of dictionary files) and the "<name>.cfg"
   beside it into the disciplines folder and reports the counts (box -119). The folder's
   name must pass disciplines_isSafeName. QX_ERROR when the tree copy failed (nothing
   reported) or no disciplines folder is set. The caller refuses a folder inside the
   standards folder first. */
int disciplineCmd_importFolder(const wchar_t* chosen);
