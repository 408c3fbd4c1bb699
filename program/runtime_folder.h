#pragma once
// The user's runtime folder, where Qt and the web engine keep what lives only while a program
// runs. A desktop login names it in XDG_RUNTIME_DIR; started without one (su, sudo, a container,
// a remote shell), Qt makes a folder of its own and says so on the terminal at every start.

namespace program {

// Names a private runtime folder of this user's when the environment names none, before Qt is
// started: the one Qt would fall back to, where that is this user's alone, else a new one.
void ProvideRuntimeFolder();

}  // namespace program
