function Update() local s = ('x'):rep(2^20) s = s:gsub('x', '%0%0%0%0%0') end
