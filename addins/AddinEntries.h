#pragma once

class cAddinsCollection;
class QMainWindow;

// Offers the add-ins' items in the main window: "MenuItem"s at "%frmMain%\%MainMenu%" (the segment
// after "%MainMenu%" names the menu they go in, none the menu bar; "menu" makes an item a sub-menu;
// "insertafter"/"insertbefore" place it next to an entry of that key) and "CommandItem"s at
// "%frmMain%\%Toolbar%\Standard" with keys the toolbar has no button for. Each entry's object name is
// its item's id; choosing it hands the id to the add-in dispatch.
void LIB_AddAddinEntries(const cAddinsCollection& addins, QMainWindow& mainWindow);
