// The grade program's windows grow in this folder.
namespace grade { int examsUnit() { return 0; } }
