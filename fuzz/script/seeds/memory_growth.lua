function Update() local t = {} while true do t[#t + 1] = string.rep('x', 65536) .. #t end end
