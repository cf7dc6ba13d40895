function Update() string.find(('a'):rep(60), ('a*'):rep(40) .. 'b') end
