/* Saving a host XML document, asking to retry while its folder cannot be made or the
   file cannot be written. */
#pragma once
#include "mdlXMLDom.h"
#include "qxTypes.h"

/* The folder of path is made when missing, then the document saved with the host's
   options, save arguments and flags (mdlXMLDom_save) beside the file ("<path>.new") and
   renamed over it, so a failed save leaves the old file. On failure the user is asked to
   retry (OK); otherwise 32768 after a folder failure or when the new file cannot replace the
   old one, else the host's status. folderLabel
   names the folder in the message. */
int qxXMLDom_save(XmlDomRef dom, int options, const TChar* path, const MSWChar* styleSheet, const MSWChar* indentText,
                  const MSWChar* encoding, bool omitDeclaration, bool indent, bool writeBom, const TChar* folderLabel);
