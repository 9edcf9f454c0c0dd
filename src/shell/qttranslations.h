#pragma once
// Qt's own texts (the standard buttons, the file, font and colour dialogs) in
// Japanese, as the rest of the program speaks, whatever language the session is in.

// Installs Qt's Japanese translations from its translations folder on the running
// application, once per process; later calls do nothing. A missing translation file
// is no error: those texts stay English. False when no file could be loaded.
bool LoadQtTranslations();
