function Update() string.find(('a'):rep(5e5), ('a?'):rep(5e5)) end
