/* The View Report actions: reading the selected rows of the View Report dialog into search
   targets, and conforming, deleting or dropping the drawing's elements those rows describe. */
#pragma once
#include <cwchar>
#include "DgnPlatform.h"
#include "mdlDialog.h"
#include "mdlListModel.h"
#include "qxFeature.h"

struct MSDialog;
struct RawItemHdr;
struct ListModel;

/* Room of the row texts handed out (design file, model, reference, name text). */
#define VIEWREP_ROW_TEXT_CHARS 1024

/* Called for the first element each row finds; acts on it. 0 to go on with the row's other
   matches. */
typedef int (*ViewRepConfirmFunc)(MSElementDescr* element, int filePos, Int64 elementId, DgnModelRefP model,
                                  bool onlyThisElement, QXLIB_SYMBOLOGYFEATURE* target,
                                  QXLIB_SYMBOLOGYFEATURE** chosen, bool firstCall, int selectedCount);
/* Acts on one further matching element; 0 on success. */
typedef int (*ViewRepActionFunc)(QXLIB_SYMBOLOGYFEATURE* chosen, int filePos, Int64 elementId, DgnModelRefP model);

/* Reads one list row's columns by title into the outputs (every pointer but the first three
   may be null; description, columnNames and columnValues are growing strings the caller
   frees with qxStringDynamic_freeW). The row's feature in the loaded forest, or null. */
QXLIB_SYMBOLOGYFEATURE* viewRep_findFeatureFromRow(MSDialog* dialog, RawItemHdr* listBox, ListModel* model,
                                                   int* filePos, Int64* elementId, wchar_t* designFile,
                                                   wchar_t* modelName, wchar_t* referenceName,
                                                   wchar_t* symbologyText, wchar_t** description,
                                                   wchar_t** columnNames, wchar_t** columnValues,
                                                   QXLIB_SYMBOLOGYDIALOG* settings, int row);

/* Runs confirm and action over the elements matching every selected row, in one undo step
   for deletes and drops. featureNameOut (255 characters, may be null) gets the chosen
   feature's name. 0 when at least one row was acted on; QX_ERROR otherwise, without the
   dialog, or without an action (the list is then only redrawn). */
int viewRep_processSelectedRows(ViewRepConfirmFunc confirm, ViewRepActionFunc action, wchar_t* featureNameOut,
                                int selectedCount);

int viewRep_confirmConform(MSElementDescr* element, int filePos, Int64 elementId, DgnModelRefP model,
                           bool onlyThisElement, QXLIB_SYMBOLOGYFEATURE* target, QXLIB_SYMBOLOGYFEATURE** chosen,
                           bool firstCall, int selectedCount);
int viewRep_confirmDelete(MSElementDescr* element, int filePos, Int64 elementId, DgnModelRefP model,
                          bool onlyThisElement, QXLIB_SYMBOLOGYFEATURE* target, QXLIB_SYMBOLOGYFEATURE** chosen,
                          bool firstCall, int selectedCount);
int viewRep_confirmDrop(MSElementDescr* element, int filePos, Int64 elementId, DgnModelRefP model,
                        bool onlyThisElement, QXLIB_SYMBOLOGYFEATURE* target, QXLIB_SYMBOLOGYFEATURE** chosen,
                        bool firstCall, int selectedCount);
int viewRep_conformSelected(QXLIB_SYMBOLOGYFEATURE* chosen, int filePos, Int64 elementId, DgnModelRefP model);
int viewRep_deleteSelected(QXLIB_SYMBOLOGYFEATURE* chosen, int filePos, Int64 elementId, DgnModelRefP model);
int viewRep_dropSelected(QXLIB_SYMBOLOGYFEATURE* chosen, int filePos, Int64 elementId, DgnModelRefP model);

/* Widens every checked size of the settings that is not yet a range into the range of
   percent around it (cells: X, Y, Z scales; text and notes: height and width; dimensions:
   text height and width). 0; QX_ERROR for null settings. */
int viewRep_addFeatureScaleRange(QXLIB_SYMBOLOGYDIALOG* settings, double percent);

/* Key-ins of the View Report group. */
void viewRepCmd_conformSelected(const MSWChar* unparsed);
void viewRepCmd_dropSelected(const MSWChar* unparsed);
void viewRepCmd_deleteSelected(const MSWChar* unparsed);
void viewRepCmd_toggleDontShowConforming(const MSWChar* unparsed);
void viewRepCmd_togglePromptConform(const MSWChar* unparsed);
void viewRepCmd_togglePromptDrop(const MSWChar* unparsed);
void viewRepCmd_togglePromptDelete(const MSWChar* unparsed);
void viewRepCmd_togglePromptDisplayConforming(const MSWChar* unparsed);
