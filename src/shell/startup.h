#pragma once

#include <memory>

class CategoryTreeEditing;
class SessionLogin;
class TFLogin;
class TFormAbout;
class TFormCountry;
class TFormIncomePrint;
class TFormMakers;
class TFormPreView;
class TFormSale;
class TFormClearSale;
class TFMainPro;
class TFTuning;

// The windows that serve the whole run, created in their order; all but the main window
// stay hidden until used. The GUI tests build the same set.
struct ProgramWindows
{
    std::unique_ptr<TFMainPro> main;
    TFLogin *login = nullptr;
    TFTuning *tuning = nullptr;
    TFormAbout *about = nullptr;
    TFormCountry *country = nullptr;
    TFormMakers *makers = nullptr;
    CategoryTreeEditing *tree = nullptr;
    SessionLogin *session = nullptr;
    TFormPreView *tagPreview = nullptr;
    TFormIncomePrint *listPreview = nullptr;
    TFormSale *sale = nullptr;
    TFormClearSale *clearSale = nullptr;
};
std::unique_ptr<ProgramWindows> createProgramWindows();

// Sets the icon theme and the prompt backend; used by the program.
void prepareApplication();

// The whole run: process-wide objects, the application, the windows, the message loop
// until the main window closes. "--help" lists the options, "--version" prints the program
// file's version; both end at once. "--login" opens the login as soon as the main window shows.
int runTarvin(int argc, char **argv);
