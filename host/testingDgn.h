/* Test hooks of the design-file share of the stand-in host. Only tests and the runner call
   these; product code never does. */
#pragma once
#include <functional>
#include <string>
#include "DgnPlatform.h"

namespace hostTesting {

/* the message of the last design-file error (file and position of a corrupt record) */
std::string dgnLastError();

/* the design-file events as they fire */
int  observeElementWritten(std::function<void(DgnModelRefP, UInt32 filePos, const MSElement* el, int action)> f);
int  observeChangeTrack(std::function<void(const MSElement* newEl, const MSElement* oldEl, int action,
                                           DgnModelRefP, UInt32 filePos)> f);
int  observeUndoFinished(std::function<void(bool undo)> f);
void removeDgnObserver(int handle);

/* the stored bytes of a record, for tests that damage one */
UInt8* recordBytes(DgnModelRefP model, UInt32 filePos);

/* the text form: a design file written as text and read back; 0 or a status, with a message
   naming the line or the position at fault */
StatusInt writeDgnText(DgnFileP file, const std::string& textPath, std::string* error);
StatusInt readDgnText(DgnFileP* file, const std::string& textPath, const std::wstring& dgnPath, std::string* error);
/* converts between the forms by the input's content: compound -> text, text -> compound */
StatusInt convertDesignFile(const std::string& in, const std::string& out, std::string* error);

/* A text parameter of the active parameters (ACTIVEPARAM_*); false for a number that is
   no text parameter. */
bool setActiveParam(int param, const std::wstring& value);

/* Fonts: a font of that name (ignoring case) is not installed on this system, so its
   DgnFont::IsPresent is false; missing = false installs it again. */
void setFontMissing(const std::wstring& name, bool missing);

/* The file as if opened read-only (or writable again): writes to it are refused. */
void setFileReadOnly(DgnFileP file, bool readOnly);

/* The name the file's colour table was last attached under (mdlColor_attachColorTable);
   empty when none was. */
std::wstring attachedColorTableName(DgnFileP file);

/* The format the file counts as made from (DGNFILE_FORMAT_*): V7 sets the old-format mark,
   DWG holds until the file is closed. */
void setOriginalFormat(DgnFileP file, int format);

} // namespace hostTesting
