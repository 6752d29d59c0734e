// The student program's windows grow in this folder.
namespace student { int registryUnit() { return 0; } }
