#include "records/recordforms.h"

#include "records/employeeeditor.h"
#include "records/importemployee.h"
#include "records/removeemployee.h"
#include "records/saveemployee.h"

namespace kestrum {

TForm2* Form2 = nullptr;
TForm3* Form3 = nullptr;
TForm7* Form7 = nullptr;
TForm10* Form10 = nullptr;

void CreateRecordForms(MainFormState& main)
{
    Form2 = new TForm2(main);
    Form3 = new TForm3(main);
    Form7 = new TForm7(main);
    Form10 = new TForm10(main);
}

void FreeRecordForms()
{
    delete Form2;
    delete Form3;
    delete Form7;
    delete Form10;
    Form2 = nullptr;
    Form3 = nullptr;
    Form7 = nullptr;
    Form10 = nullptr;
}

} // namespace kestrum
