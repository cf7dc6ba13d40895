function GetPositionAndDirection() local t = setmetatable({}, {__index = function() while true do end end}) return t, t end
