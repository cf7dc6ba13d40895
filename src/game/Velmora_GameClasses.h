#pragma once
// The game classes that can stand in an object stream are entered in the class registry
// here, in one place, before main runs. Calling this from code that is always linked keeps
// the registrations in the program (a static library drops a file nothing refers to).
void EnsureGameClassesRegistered();
