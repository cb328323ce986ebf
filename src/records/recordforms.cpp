/*
 * Holds the four employee-record forms as globals. CreateRecordForms builds each one on the shared
 * main state with no parent, so FreeRecordForms is what deletes them. FreeRecordForms also sets
 * the pointers back to null, where they stay until the next create.
 */
#include "records/recordforms.h"

#include "records/employeeeditor.h"
#include "records/importemployee.h"
#include "records/removeemployee.h"
#include "records/saveemployee.h"

namespace kestrum {

EmployeeForm* employeeForm = nullptr;
RemoveEmployeeForm* removeEmployeeForm = nullptr;
ImportEmployeeForm* importEmployeeForm = nullptr;
SaveEmployeeForm* saveEmployeeForm = nullptr;

void CreateRecordForms(MainFormState& main)
{
    employeeForm = new EmployeeForm(main);
    removeEmployeeForm = new RemoveEmployeeForm(main);
    importEmployeeForm = new ImportEmployeeForm(main);
    saveEmployeeForm = new SaveEmployeeForm(main);
}

void FreeRecordForms()
{
    delete employeeForm;
    delete removeEmployeeForm;
    delete importEmployeeForm;
    delete saveEmployeeForm;
    employeeForm = nullptr;
    removeEmployeeForm = nullptr;
    importEmployeeForm = nullptr;
    saveEmployeeForm = nullptr;
}

} // namespace kestrum
