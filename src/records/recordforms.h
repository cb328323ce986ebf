#pragma once

namespace kestrum {

struct MainFormState;
class TForm2;
class TForm3;
class TForm7;
class TForm10;

// The employee-record forms, created once at start-up and kept until the program ends; the menus show them
// modally. Each keeps what the design lets it carry from one showing to the next.
extern TForm2* Form2;   // add / edit employee
extern TForm3* Form3;   // remove employee
extern TForm7* Form7;   // import employee file
extern TForm10* Form10; // save employee file

void CreateRecordForms(MainFormState& main);
void FreeRecordForms();

} // namespace kestrum
