function Update() for k, v in ('a=1, b=2'):gmatch('(%w+)=(%w+)') do x = k .. v end local t = {} for i = 1, 64 do t[i] = ('x'):rep(2^16) end table.concat(t, ('-'):rep(2^16)) end
