#pragma once

namespace kestrum {

struct MainFormState;
class EmployeeForm;
class RemoveEmployeeForm;
class ImportEmployeeForm;
class SaveEmployeeForm;

// The employee-record forms, created once at start-up and kept until the program ends; the menus show them
// modally. Each keeps its boxes' state from one showing to the next.
extern EmployeeForm* employeeForm;             // add / edit employee
extern RemoveEmployeeForm* removeEmployeeForm; // remove employee
extern ImportEmployeeForm* importEmployeeForm; // import employee file
extern SaveEmployeeForm* saveEmployeeForm;     // save employee file

void CreateRecordForms(MainFormState& main);
void FreeRecordForms();

} // namespace kestrum
